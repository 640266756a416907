// What the tests expect of the program, written once: the contents the two transforms
// give and the refusal texts several areas check.
#pragma once

#include <string>

// The default mode: every byte moved by the rounds modulo 12.
std::string shifted(std::string bytes, int rounds);
// The enhanced mode: the bytes rotated left by the rounds; rounds below zero or beyond
// the length leave the file as it was.
std::string rotated(const std::string& bytes, long long rounds);

// The box for a file that is skipped (busy, replaced, no plain file, not writable).
std::string skippedMessage(const std::string& path);
inline const std::string kNoRoom = "磁盘空间不足或者你没有管理员权限";
inline const std::string kCannotEnumerate = "打开此目录下的文件时出现了意想不到的错误,不处理";
