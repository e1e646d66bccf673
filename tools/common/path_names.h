#pragma once
// The parts of a path as the tools name things: the folder a name is in and
// its last part.
#include <string>

// "." for a bare name, "/" for one right under the root.
std::string folder_of(const std::string& path);

// What follows the last slash; empty when the path ends in one.
std::string leaf_of(const std::string& path);
