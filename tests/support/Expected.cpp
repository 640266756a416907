/*
 * Reference results for the two transforms and the skip text, which tests compare against what the
 * program produced.
 */
#include "Expected.h"

std::string shifted(std::string bytes, int rounds)
{
    for (char& c : bytes)
        c = static_cast<char>(static_cast<unsigned char>(c) + rounds % 12);
    return bytes;
}

std::string rotated(const std::string& bytes, long long rounds)
{
    if (rounds < 0 || static_cast<unsigned long long>(rounds) > bytes.size())
        return bytes;
    const size_t n = static_cast<size_t>(rounds);
    // For example, rounds 1 on "abc" gives "bca", and rounds equal to the length returns the bytes
    // unchanged.
    return bytes.substr(n) + bytes.substr(0, n);
}

std::string skippedMessage(const std::string& path) { return "处理" + path + "文件出错,跳过\n请关闭其它打开此文件的程序"; }
