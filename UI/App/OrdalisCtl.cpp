// The control program: talks to a running Ordalis through its main frame ("Ordalis90") with
// real window messages, for scripts and tests.
//   OrdalisCtl wait <seconds>            until the frame exists (exit 1 when it never does)
//   OrdalisCtl close                     posts WM_CLOSE
//   OrdalisCtl command <id>              posts WM_COMMAND
//   OrdalisCtl send <message> [wparam] [lparam]
//                                        sends a message and prints the answer
//   OrdalisCtl atom <message> <text>     sends a message with a global atom of the text
#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

HWND Frame() { return FindWindowW(L"Ordalis90", nullptr); }

int Usage()
{
    fprintf(stderr, "usage: OrdalisCtl wait <s> | close | command <id> | send <msg> [wparam] [lparam] | atom <msg> <text>\n");
    return 2;
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc < 2)
        return Usage();
    const char* verb = argv[1];
    if (!strcmp(verb, "wait")) {
        const DWORD until = GetTickCount() + DWORD(argc > 2 ? atoi(argv[2]) : 30) * 1000;
        while (!Frame() || !IsWindowVisible(Frame())) {
            if (int(GetTickCount() - until) > 0)
                return 1;
            Sleep(100);
        }
        return 0;
    }
    HWND frame = Frame();
    if (!frame) {
        fprintf(stderr, "no running Ordalis\n");
        return 1;
    }
    if (!strcmp(verb, "close"))
        return PostMessageW(frame, WM_CLOSE, 0, 0) ? 0 : 1;
    if (!strcmp(verb, "command") && argc > 2)
        return PostMessageW(frame, WM_COMMAND, WPARAM(atoi(argv[2])), 0) ? 0 : 1;
    if (!strcmp(verb, "send") && argc > 2) {
        printf("%lld\n", (long long)SendMessageW(frame, UINT(atoi(argv[2])), WPARAM(argc > 3 ? atoll(argv[3]) : 0),
                                                  LPARAM(argc > 4 ? atoll(argv[4]) : 0)));
        return 0;
    }
    if (!strcmp(verb, "atom") && argc > 3) {
        ATOM atom = GlobalAddAtomA(argv[3]);
        printf("%lld\n", (long long)SendMessageW(frame, UINT(atoi(argv[2])), WPARAM(atom), 0));
        GlobalDeleteAtom(atom);
        return 0;
    }
    return Usage();
}
