// What the Windows files of the platform layer share: the program's UTF-8
// names and texts to the UTF-16 of the system's calls, and back.
#pragma once

#include <string>

namespace platform {

std::wstring widen(const std::string& utf8);
std::string narrow(const std::wstring& wide);

}  // namespace platform
