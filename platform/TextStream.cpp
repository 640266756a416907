// Text-mode output streams: every line feed reaches the file as CR LF, and the text is
// stored in GB18030, which writes every GBK text as GBK and still keeps names that
// GBK cannot hold.
#include "platform/crt.h"

#include <cerrno>
#include <iconv.h>
#include <string>
#include <string_view>
#include <unistd.h>

namespace crt {

namespace {

struct TextSink {
    int fd = -1;
    iconv_t converter = reinterpret_cast<iconv_t>(-1);
    std::string pending; // the start of a character that the next write completes
    bool failed = false;
};

// Code page 936 writes the euro sign as the one byte 0x80, where GB18030 has two.
constexpr std::string_view kEuro = "\xE2\x82\xAC";

// Converts in[0, size) into out; returns how many bytes were taken. An incomplete
// character at the end waits for more unless final.
size_t convertRun(iconv_t converter, char* in, size_t size, bool final, std::string& out)
{
    size_t inLeft = size;
    char buffer[4096];
    while (inLeft > 0) {
        char* outPtr = buffer;
        size_t outLeft = sizeof buffer;
        size_t r = iconv(converter, &in, &inLeft, &outPtr, &outLeft);
        out.append(buffer, static_cast<size_t>(outPtr - buffer));
        if (r != static_cast<size_t>(-1))
            continue;
        if (errno == E2BIG)
            continue;
        if (errno == EINVAL && !final)
            break;
        // A byte that is not UTF-8 goes through as it is.
        out += *in++;
        --inLeft;
    }
    return size - inLeft;
}

// Converts what can be converted; an incomplete character at the end waits for more.
bool convert(TextSink& sink, bool final)
{
    std::string out;
    size_t at = 0;
    for (size_t euro; (euro = sink.pending.find(kEuro, at)) != std::string::npos; at = euro + kEuro.size()) {
        convertRun(sink.converter, sink.pending.data() + at, euro - at, true, out);
        out += '\x80';
    }
    at += convertRun(sink.converter, sink.pending.data() + at, sink.pending.size() - at, final, out);
    sink.pending.erase(0, at);
    std::string crlf;
    crlf.reserve(out.size() + out.size() / 16);
    for (char c : out) {
        if (c == '\n')
            crlf += '\r';
        crlf += c;
    }
    return writeAll(sink.fd, crlf.data(), crlf.size());
}

ssize_t sinkWrite(void* cookie, const char* data, size_t size)
{
    auto* sink = static_cast<TextSink*>(cookie);
    sink->pending.append(data, size);
    // A cookie writer reports a failure as 0 bytes written, never as a negative count.
    if (sink->failed || !convert(*sink, false)) {
        sink->failed = true;
        errno = EIO;
        return 0;
    }
    return static_cast<ssize_t>(size);
}

int sinkClose(void* cookie)
{
    auto* sink = static_cast<TextSink*>(cookie);
    bool ok = !sink->failed && convert(*sink, true);
    iconv_close(sink->converter);
    if (::close(sink->fd) != 0)
        ok = false;
    delete sink;
    return ok ? 0 : EOF;
}

} // namespace

std::FILE* openTextStream(int fd)
{
    auto* sink = new TextSink;
    sink->fd = fd;
    sink->converter = iconv_open("GB18030", "UTF-8");
    if (sink->converter == reinterpret_cast<iconv_t>(-1)) {
        ::close(fd);
        delete sink;
        return nullptr;
    }
    cookie_io_functions_t functions{nullptr, sinkWrite, nullptr, sinkClose};
    std::FILE* stream = fopencookie(sink, "w", functions);
    if (!stream) {
        iconv_close(sink->converter);
        ::close(fd);
        delete sink;
    }
    return stream;
}

} // namespace crt
