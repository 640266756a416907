#include "engine/SourceFile.h"

#include <utility>

SourceFile SourceFile::Open(const char* path, AttributeGuard& attributes, const crt::FileIdentity* own)
{
    SourceFile file;
    auto open = [&](int flags) {
        file.m_fd = crt::openFileLocked(path, flags, &file.m_identity, own);
        file.m_writable = file.m_fd >= 0 && flags == _O_RDWR;
        return file.IsOpen();
    };
    if (!open(_O_RDWR) && !open(_O_RDONLY) && attributes.Clearable()) {
        attributes.Clear();
        open(_O_RDWR);
    }
    if (file.IsOpen())
        attributes.Seen(file.m_identity);
    else
        file.m_identity.length = -1;
    return file;
}

SourceFile::SourceFile(SourceFile&& other) noexcept { *this = std::move(other); }

SourceFile& SourceFile::operator=(SourceFile&& other) noexcept
{
    if (this != &other) {
        Close();
        m_fd = std::exchange(other.m_fd, -1);
        m_identity = other.m_identity;
        m_writable = other.m_writable;
        wholeRead = other.wholeRead;
    }
    return *this;
}

SourceFile::~SourceFile() { Close(); }

bool SourceFile::Rewritable(AttributeGuard& attributes) const
{
    return m_writable || (attributes.Clearable() && crt::ownedByUser(m_identity));
}

int SourceFile::Release()
{
    m_writable = false;
    return std::exchange(m_fd, -1);
}

void SourceFile::Close() { _close(std::exchange(m_fd, -1)); }
