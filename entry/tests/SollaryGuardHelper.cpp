// A second client process for the guard tests: opens the Velmora source through the Data Source
// Manager, reports "open <rc> <condition> <alerts>", and with "hold" keeps the source open until
// a line (or the end) arrives on its input. "--user NAME" runs it as that user.
#include "platform/alerts/AlertsTestAPI.h"
#include "platform/twain/DSM.h"
#include "platform/twain/TwainStrings.h"

#include <pwd.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <string>

int main(int argc, char** argv)
{
    bool hold = false;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "hold") == 0) {
            hold = true;
        } else if (std::strcmp(argv[i], "--user") == 0 && i + 1 < argc) {
            const passwd* user = getpwnam(argv[++i]);
            if (!user || setgid(user->pw_gid) != 0 || setuid(user->pw_uid) != 0) {
                std::printf("nouser\n");
                return 2;
            }
        }
    }
    TW_IDENTITY app{};
    SetTwString(app.ProductName, "Guard Helper");
    SetTwString(app.Manufacturer, "Velmora Project");
    app.ProtocolMajor = TWON_PROTOCOLMAJOR;
    app.ProtocolMinor = TWON_PROTOCOLMINOR;
    app.SupportedGroups = DG_CONTROL | DG_IMAGE;
    if (DSM_Entry(&app, nullptr, DG_CONTROL, DAT_PARENT, MSG_OPENDSM, nullptr) != TWRC_SUCCESS) {
        std::printf("nodsm\n");
        return 2;
    }
    TW_IDENTITY source{};
    SetTwString(source.ProductName, "Velmora 5710K");
    const TW_UINT16 rc = DSM_Entry(&app, nullptr, DG_CONTROL, DAT_IDENTITY, MSG_OPENDS, &source);
    TW_STATUS status{};
    DSM_Entry(&app, nullptr, DG_CONTROL, DAT_STATUS, MSG_GET, &status);
    std::printf("open %u %u %zu\n", rc, status.ConditionCode, alerts_test::Shown().size());
    std::fflush(stdout);
    if (rc == TWRC_SUCCESS && hold) {
        char line[16];
        (void)!fgets(line, sizeof line, stdin);
    }
    if (rc == TWRC_SUCCESS)
        DSM_Entry(&app, nullptr, DG_CONTROL, DAT_IDENTITY, MSG_CLOSEDS, &source);
    DSM_Entry(&app, nullptr, DG_CONTROL, DAT_PARENT, MSG_CLOSEDSM, nullptr);
    std::printf("closed\n");
    return 0;
}
