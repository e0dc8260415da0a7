// A small HTTP server on 127.0.0.1 for the update check's tests, run on a thread of the test: it
// answers every connection with the bytes it was given (or, silent, never answers and waits for
// the client to hang up), and keeps the requests it received. The port is the system's choice. It uses blocking calls only: a file
// that includes the C library before Windows Sockets cannot use select.
#pragma once

// The system headers' min and max macros would break the standard library's.
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>
#include <winsock.h>

#include <atomic>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

class LocalHttpServer {
public:
    explicit LocalHttpServer(std::string response, bool silent = false) : response(std::move(response)), silent(silent)
    {
        WSADATA data;
        WSAStartup(MAKEWORD(1, 1), &data);
        listener = socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address = Loopback(0);
        int size = sizeof address;
        bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address);
        listen(listener, 8);
        getsockname(listener, reinterpret_cast<sockaddr*>(&address), &size);
        port = ntohs(address.sin_port);
        thread = CreateThread(nullptr, 0, Serve, this, 0, nullptr);
    }
    ~LocalHttpServer()
    {
        stopping = true;
        // A connection of its own ends the wait in accept.
        SOCKET wake = socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address = Loopback(port);
        connect(wake, reinterpret_cast<sockaddr*>(&address), sizeof address);
        WaitForSingleObject(thread, INFINITE);
        closesocket(wake);
        CloseHandle(thread);
        closesocket(listener);
        WSACleanup();
    }
    LocalHttpServer(const LocalHttpServer&) = delete;
    LocalHttpServer& operator=(const LocalHttpServer&) = delete;

    // The server as the update settings name it.
    std::string Host() const { return "127.0.0.1:" + std::to_string(port); }
    std::vector<std::string> Requests()
    {
        std::lock_guard<std::mutex> lock(mutex);
        return requests;
    }
    // The silent server's clients that closed their connection.
    int HangUps()
    {
        std::lock_guard<std::mutex> lock(mutex);
        return hangUps;
    }
    // A loopback port nothing listens on.
    static std::string ClosedHost()
    {
        WSADATA data;
        WSAStartup(MAKEWORD(1, 1), &data);
        SOCKET probe = socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address = Loopback(0);
        int size = sizeof address;
        bind(probe, reinterpret_cast<sockaddr*>(&address), sizeof address);
        getsockname(probe, reinterpret_cast<sockaddr*>(&address), &size);
        closesocket(probe);
        WSACleanup();
        return "127.0.0.1:" + std::to_string(ntohs(address.sin_port));
    }

private:
    static sockaddr_in Loopback(u_short port)
    {
        sockaddr_in address = {};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        address.sin_port = htons(port);
        return address;
    }
    static DWORD WINAPI Serve(void* self) { static_cast<LocalHttpServer*>(self)->Run(); return 0; }
    std::string ReadRequest(SOCKET client)
    {
        std::string request;
        char buffer[4096];
        while (request.find("\r\n\r\n") == std::string::npos) {
            const int n = recv(client, buffer, sizeof buffer, 0);
            if (n <= 0)
                break;
            request.append(buffer, size_t(n));
        }
        return request;
    }
    // A client that never hangs up is given up on after ten seconds.
    void WaitForHangUp(SOCKET client)
    {
        DWORD patience = 10000;
        setsockopt(client, SOL_SOCKET, SO_RCVTIMEO, reinterpret_cast<const char*>(&patience), sizeof patience);
        char byte;
        if (recv(client, &byte, 1, 0) == 0) {
            std::lock_guard<std::mutex> lock(mutex);
            ++hangUps;
        }
        closesocket(client);
    }
    void Run()
    {
        for (;;) {
            SOCKET client = accept(listener, nullptr, nullptr);
            if (stopping) {
                closesocket(client);
                return;
            }
            if (client == INVALID_SOCKET)
                continue;
            const std::string request = ReadRequest(client);
            {
                std::lock_guard<std::mutex> lock(mutex);
                requests.push_back(request);
            }
            if (silent) {
                WaitForHangUp(client);
                continue;
            }
            for (size_t sent = 0; sent < response.size();) {
                const int n = send(client, response.data() + sent, int(response.size() - sent), 0);
                if (n <= 0)
                    break;
                sent += size_t(n);
            }
            shutdown(client, 1);  // sends the end of the response
            closesocket(client);
        }
    }

    std::string response;
    bool silent;
    SOCKET listener = INVALID_SOCKET;
    u_short port = 0;
    HANDLE thread = nullptr;
    std::atomic<bool> stopping{false};
    std::mutex mutex;
    std::vector<std::string> requests;
    int hangUps = 0;
};
