// The HTTP download of the update list: Windows Sockets 1.1, one GET request, the response saved
// block by block. Every wait on the server is bounded, and the socket, the file and the sockets
// library are released on every path.
#include "UI/App/AppDownload.h"

#include <winsock.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "UI/App/shell/kglUpdateList.h"
#include "core/kglFile.h"
#include "core/kglFileHelpers.h"

namespace {

constexpr int kBlockBytes = 10000;

struct SocketsLibrary {
    SocketsLibrary()
    {
        WSADATA data;
        started = WSAStartup(MAKEWORD(1, 1), &data) == 0;
    }
    ~SocketsLibrary()
    {
        if (started)
            WSACleanup();
    }
    bool started = false;
};

struct Connection {
    ~Connection()
    {
        if (socket != INVALID_SOCKET)
            closesocket(socket);
    }
    SOCKET socket = INVALID_SOCKET;
};

// The saved response: removed again unless the download kept it.
struct ResponseFile {
    explicit ResponseFile(const char16_t* path)
        : path(kglNativePath(path)), file(kglFOpen(this->path.c_str(), "wb")), created(file != nullptr)
    {
    }
    ~ResponseFile()
    {
        Close();
        if (created && !kept)
            remove(path.c_str());
    }
    // False when the file was not open or its last writes failed.
    bool Close()
    {
        FILE* open = file;
        file = nullptr;
        return open && fclose(open) == 0;
    }
    std::string path;
    FILE* file;
    bool created;
    bool kept = false;
};

// A dotted address stands for itself: asking for its name first would fail for an address that
// has none.
bool Resolve(const std::string& host, in_addr& address)
{
    address.s_addr = inet_addr(host.c_str());
    if (address.s_addr != INADDR_NONE)
        return true;
    const hostent* entry = gethostbyname(host.c_str());
    if (!entry || entry->h_addrtype != AF_INET || !entry->h_addr_list || !entry->h_addr_list[0])
        return false;
    memcpy(&address, entry->h_addr_list[0], sizeof address);
    return true;
}

// Whether the socket became readable (or writable) within the timeout.
bool WaitFor(SOCKET socket, bool reading, DWORD timeoutMs)
{
    fd_set ready, failed;
    FD_ZERO(&ready);
    FD_ZERO(&failed);
    FD_SET(socket, &ready);
    FD_SET(socket, &failed);
    timeval timeout = {LONG(timeoutMs / 1000), LONG(timeoutMs % 1000) * 1000};
    const int count = select(0, reading ? &ready : nullptr, reading ? nullptr : &ready, &failed, &timeout);
    return count > 0 && FD_ISSET(socket, &ready) && !FD_ISSET(socket, &failed);
}

bool Connect(SOCKET socket, const in_addr& address, uint16_t port, DWORD timeoutMs)
{
    u_long nonBlocking = 1;
    if (ioctlsocket(socket, FIONBIO, &nonBlocking) != 0)
        return false;
    sockaddr_in to = {};
    to.sin_family = AF_INET;
    to.sin_addr = address;
    to.sin_port = htons(port);
    if (connect(socket, reinterpret_cast<const sockaddr*>(&to), sizeof to) == 0)
        return true;
    if (WSAGetLastError() != WSAEWOULDBLOCK || !WaitFor(socket, false, timeoutMs))
        return false;
    int error = 0;
    int size = sizeof error;
    return getsockopt(socket, SOL_SOCKET, SO_ERROR, reinterpret_cast<char*>(&error), &size) == 0 && error == 0;
}

bool SendAll(SOCKET socket, const std::string& bytes, DWORD timeoutMs)
{
    for (size_t sent = 0; sent < bytes.size();) {
        if (!WaitFor(socket, false, timeoutMs))
            return false;
        const int n = send(socket, bytes.data() + sent, int(bytes.size() - sent), 0);
        if (n < 0 && WSAGetLastError() != WSAEWOULDBLOCK)
            return false;
        sent += size_t(n > 0 ? n : 0);
    }
    return true;
}

// The response to its end into the file.
int Receive(SOCKET socket, FILE* file, DWORD timeoutMs)
{
    char block[kBlockBytes];
    for (size_t total = 0;;) {
        if (!WaitFor(socket, true, timeoutMs))
            return APP_DOWNLOAD_NETWORK;
        const int n = recv(socket, block, kBlockBytes, 0);
        if (n == 0)
            return APP_DOWNLOAD_SAVED;
        if (n < 0) {
            if (WSAGetLastError() == WSAEWOULDBLOCK)
                continue;
            return APP_DOWNLOAD_NETWORK;
        }
        total += size_t(n);
        if (total > kglUpdateListMaxBytes)
            return APP_DOWNLOAD_NETWORK;
        if (fwrite(block, 1, size_t(n), file) != size_t(n))
            return APP_DOWNLOAD_FILE;
    }
}

}  // namespace

int AppDownloadFile(const char* host, const char* path, const char16_t* localFile, DWORD timeoutMs)
{
    SocketsLibrary sockets;
    std::string name;
    uint16_t port = 0;
    in_addr address;
    if (!sockets.started || !host || !path || !kglSplitUpdateHost(host, name, port) || !Resolve(name, address))
        return APP_DOWNLOAD_NETWORK;
    Connection connection;
    connection.socket = socket(AF_INET, SOCK_STREAM, 0);
    if (connection.socket == INVALID_SOCKET || !Connect(connection.socket, address, port, timeoutMs) ||
        !SendAll(connection.socket, kglUpdateRequest(path, host), timeoutMs))
        return APP_DOWNLOAD_NETWORK;
    if (!localFile)
        return APP_DOWNLOAD_FILE;
    ResponseFile response(localFile);
    if (!response.file)
        return APP_DOWNLOAD_FILE;
    int result = Receive(connection.socket, response.file, timeoutMs);
    if (!response.Close() && result == APP_DOWNLOAD_SAVED)
        result = APP_DOWNLOAD_FILE;
    response.kept = result == APP_DOWNLOAD_SAVED;
    return result;
}
