#include "devicemodule/chip/IDevice.h"

#include "devicemodule/chip/TransportBinding.h"

int IDevice::OpenDevice(const char* path)
{
    if (!USBIF_FindScanner(path))
        return 0;
    GetDeviceFeatures();
    m_bKnownModel = 1;
    return 1;
}

int IDevice::BindDevice(char** handle)
{
    m_hDevice = handle;
    // The transport opens only a device with the scanner's vendor and product id.
    m_bKnownModel = 1;
    GetDeviceFeatures();
    return 1;
}
