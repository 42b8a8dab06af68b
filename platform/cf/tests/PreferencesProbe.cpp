// A separate program for the preferences tests, so values cross from one run to another:
//   cf_prefs_probe set <app> <key> <text>   set and synchronize (current user, any host)
//   cf_prefs_probe remove <app> <key>
//   cf_prefs_probe get <app> <key>          prints the value, or "(none)"

#include "platform/cf/CoreFoundation.h"

#include <cstdio>
#include <cstring>
#include <string>

namespace {

CFStringRef Text(const char* utf8) { return CFStringCreateWithCString(nullptr, utf8, kCFStringEncodingUTF8); }

} // namespace

int main(int argc, char** argv)
{
    if (argc < 4)
        return 2;
    CFStringRef app = Text(argv[2]);
    CFStringRef key = Text(argv[3]);
    int status = 0;
    if (std::strcmp(argv[1], "set") == 0 && argc == 5) {
        CFStringRef value = Text(argv[4]);
        CFPreferencesSetAppValue(key, value, app);
        status = CFPreferencesAppSynchronize(app) ? 0 : 1;
        CFRelease(value);
    } else if (std::strcmp(argv[1], "remove") == 0) {
        CFPreferencesSetAppValue(key, nullptr, app);
        status = CFPreferencesAppSynchronize(app) ? 0 : 1;
    } else if (std::strcmp(argv[1], "get") == 0) {
        CFPropertyListRef value = CFPreferencesCopyAppValue(key, app);
        if (value && CFGetTypeID(value) == CFStringGetTypeID()) {
            char buffer[1024];
            CFStringGetCString(static_cast<CFStringRef>(value), buffer, sizeof buffer, kCFStringEncodingUTF8);
            std::printf("%s\n", buffer);
        } else {
            std::printf("(none)\n");
        }
        if (value)
            CFRelease(value);
    } else {
        status = 2;
    }
    CFRelease(app);
    CFRelease(key);
    return status;
}
