/* qsort as glibc's is in practice, a merge sort that keeps equal elements in their order, for
 * libimagequant in the page: the order in which it lists a palette's colours of equal popularity
 * then is the same as natively, whatever the page's C library does. */
#include <stdlib.h>
#include <string.h>

static void merge_sort(char* base, size_t count, size_t size,
                       int (*compare)(const void*, const void*), char* room) {
  if (count <= 1) return;
  const size_t first = count / 2, second = count - first;
  char* left = base;
  char* right = base + first * size;
  merge_sort(left, first, size, compare, room);
  merge_sort(right, second, size, compare, room);
  char* out = room;
  size_t left_count = first, right_count = second;
  while (left_count > 0 && right_count > 0) {
    if (compare(left, right) <= 0) {
      memcpy(out, left, size);
      left += size;
      --left_count;
    } else {
      memcpy(out, right, size);
      right += size;
      --right_count;
    }
    out += size;
  }
  if (left_count > 0) memcpy(out, left, left_count * size);
  memcpy(base, room, (count - right_count) * size);
}

void bandsweep_qsort_stable(void* base, size_t count, size_t size,
                            int (*compare)(const void*, const void*)) {
  if (count <= 1 || size == 0) return;
  char* room = malloc(count * size);
  if (room != NULL) {
    merge_sort(base, count, size, compare, room);
    free(room);
    return;
  }
  /* No room: an insertion sort in place, which keeps equal elements in order too. */
  char* items = base;
  char swap[64];
  for (size_t i = 1; i < count; ++i) {
    for (size_t j = i; j > 0 && compare(items + (j - 1) * size, items + j * size) > 0; --j) {
      for (size_t done = 0; done < size; done += sizeof swap) {
        const size_t piece = size - done < sizeof swap ? size - done : sizeof swap;
        memcpy(swap, items + (j - 1) * size + done, piece);
        memcpy(items + (j - 1) * size + done, items + j * size + done, piece);
        memcpy(items + j * size + done, swap, piece);
      }
    }
  }
}
