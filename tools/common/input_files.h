// The files a run reads. No output may be one of them, however it is spelled (another name, a
// link, a hard link, "./a.jpg"): writing it would destroy the input, and with it the reason for
// the run. Files are told apart by device and inode.
#pragma once

#include <sys/stat.h>

#include <string>

namespace tools {

// Remembers the file at path (a link counts as what it points to) as an input of this run. A
// file that does not exist is no input and is ignored.
void NoteInput(const std::string& path);

// Whether the file st describes is an input of this run.
bool IsInput(const struct stat& st);

// Forgets every input: the run is over (for tests that make several runs in one process).
void ForgetInputs();

// Throws ToolError naming output when the file it names (through links) is an input.
void RefuseIfInput(const std::string& output);

}  // namespace tools
