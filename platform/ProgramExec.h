#pragma once
// Running a program installed beside the running one in this process's place.
#include <string>

namespace pq::platform {

// The folder of the running program, with a trailing "/"; empty when unknown.
std::string ProgramFolder();

// Replaces this process with the program Name from ProgramFolder(), given argv
// (argv[0] is replaced by the program's path). Returns only when that failed.
void ReplaceWithSibling(const std::string& Name, char** argv);

}  // namespace pq::platform
