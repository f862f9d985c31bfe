// The portable cores (the converter's pair, the recorder) run in a worker of their own, so the
// page stays responsive while they work; each job reports its progress as it goes.
let worker = null;
let nextJob = 0;
const jobs = new Map();

function startWorker() {
  worker = new Worker(new URL('./core_worker.js', import.meta.url), { type: 'module' });
  worker.onmessage = ({ data }) => {
    const job = jobs.get(data.id);
    if (!job) return;
    if (data.progress) {
      job.progress?.(data.progress);
      return;
    }
    jobs.delete(data.id);
    if (data.error) job.reject(new Error(data.error)); else job.resolve(data.result);
  };
  worker.onerror = (event) => {
    for (const job of jobs.values()) job.reject(new Error(event.message || 'the worker stopped'));
    jobs.clear();
    worker = null;
  };
}

// Runs a job ('set', 'record' or 'png') with its input; progress(stage) as it goes. transfer: buffers
// handed to the worker rather than copied.
export function runCore(kind, input, { progress, transfer = [] } = {}) {
  if (!worker) startWorker();
  const id = nextJob++;
  return new Promise((resolve, reject) => {
    jobs.set(id, { resolve, reject, progress });
    worker.postMessage({ id, kind, input }, transfer);
  });
}
