// The device and interface interfaces: exclusive opens, configuration, interfaces, pipes, transfers.
#include "platform/usb/tests/IOKitFixture.h"

#include <chrono>
#include <future>

using namespace iokittest;

namespace {

// Drives one virtual scanner through its device and interface pointers, checking who may open
// what, in which state interfaces exist and how transfers end. Set-up stops at a device pointer
// that is not yet open, so a test can either probe a closed device or call openInterface, which
// opens, configures and claims the interface in that order. The vendor helper sends its requests
// through the same device pointer and needs it open. Tear-down releases the interface before the
// device and the service before the fixture unplugs the scanner.
class UserClientTest : public IOKitTest {
protected:
    void SetUp() override
    {
        // Has to come first: it selects the virtual backend, without which real devices on the
        // machine could be listed and break the count of one below.
        IOKitTest::SetUp();
        scanner = plug();
        auto services = MatchingDevices();
        ASSERT_EQ(services.size(), 1u);
        service = services[0];
        dev = DeviceOf(service);
        ASSERT_NE(dev, nullptr);
    }
    void TearDown() override
    {
        // The pointer is null unless the test claimed an interface. The device pointer can be null
        // too, because gtest runs TearDown even when SetUp stopped at a failed assertion.
        if (intf)
            (*intf)->Release(intf);
        if (dev)
            (*dev)->Release(dev);
        IOObjectRelease(service);
        IOKitTest::TearDown();
    }
    // Open, configure and open the first interface, as the transport does.
    void openInterface()
    {
        ASSERT_EQ((*dev)->USBDeviceOpen(dev), kIOReturnSuccess);
        IOUSBConfigurationDescriptorPtr config = nullptr;
        ASSERT_EQ((*dev)->GetConfigurationDescriptorPtr(dev, 0, &config), kIOReturnSuccess);
        // The descriptor is looked up by index, 0 for the first, but the device is configured by
        // the value stored in it, which is 1 for this scanner.
        ASSERT_EQ((*dev)->SetConfiguration(dev, config->bConfigurationValue), kIOReturnSuccess);
        // 0xFFFF in a field means that class, subclass, protocol or alternate setting does not
        // matter.
        IOUSBFindInterfaceRequest any{0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF};
        io_iterator_t iterator = IO_OBJECT_NULL;
        ASSERT_EQ((*dev)->CreateInterfaceIterator(dev, &any, &iterator), kIOReturnSuccess);
        auto interfaces = Drain(iterator);
        ASSERT_EQ(interfaces.size(), 1u);
        intf = InterfaceOf(interfaces[0]);
        // The interface pointer does not depend on this reference and stays usable after it is
        // gone.
        IOObjectRelease(interfaces[0]);
        ASSERT_NE(intf, nullptr);
        ASSERT_EQ((*intf)->USBInterfaceOpen(intf), kIOReturnSuccess);
    }
    IOReturn vendor(UInt8 type, UInt16 code, std::vector<UInt8> data, UInt16 index = 0)
    {
        // The code travels in wValue with bRequest 0, and wLength is the vector's size. The vector
        // is a by-value parameter, so its storage lasts for the whole synchronous call.
        IOUSBDevRequest request{type, 0, code, index, UInt16(data.size()), data.data(), 0};
        return (*dev)->DeviceRequest(dev, &request);
    }

    std::shared_ptr<sim::VirtualScanner> scanner;
    io_service_t service = IO_OBJECT_NULL;
    IOUSBDeviceInterface** dev = nullptr;
    IOUSBInterfaceInterface** intf = nullptr;
};

TEST_F(UserClientTest, DeviceOpenIsExclusive)
{
    IOUSBDeviceInterface** other = DeviceOf(service);
    ASSERT_NE(other, nullptr);
    EXPECT_EQ((*dev)->USBDeviceOpen(dev), kIOReturnSuccess);
    EXPECT_EQ((*other)->USBDeviceOpen(other), kIOReturnExclusiveAccess);
    // The refused open left this client closed, so it is told that it is not open, not that
    // someone else holds the device.
    EXPECT_EQ((*other)->SetConfiguration(other, 1), kIOReturnNotOpen);
    EXPECT_EQ((*dev)->USBDeviceClose(dev), kIOReturnSuccess);
    EXPECT_EQ((*dev)->USBDeviceClose(dev), kIOReturnNotOpen);
    EXPECT_EQ((*other)->USBDeviceOpen(other), kIOReturnSuccess);
    (*other)->Release(other);  // closes it
    // Succeeds only if the release above gave up the other client's exclusive hold.
    EXPECT_EQ((*dev)->USBDeviceOpen(dev), kIOReturnSuccess);
}

TEST_F(UserClientTest, DescribesTheDeviceAndItsConfiguration)
{
    UInt16 vendorId = 0, productId = 0;
    UInt8 configurations = 0, speed = 0;
    EXPECT_EQ((*dev)->GetDeviceVendor(dev, &vendorId), kIOReturnSuccess);
    EXPECT_EQ((*dev)->GetDeviceProduct(dev, &productId), kIOReturnSuccess);
    EXPECT_EQ((*dev)->GetNumberOfConfigurations(dev, &configurations), kIOReturnSuccess);
    EXPECT_EQ((*dev)->GetDeviceSpeed(dev, &speed), kIOReturnSuccess);
    EXPECT_EQ(vendorId, sim::kVelmoraVendorId);
    EXPECT_EQ(productId, sim::kVelmoraProductId);
    EXPECT_EQ(configurations, 1);
    EXPECT_EQ(speed, kUSBDeviceSpeedHigh);
    IOUSBConfigurationDescriptorPtr config = nullptr;
    ASSERT_EQ((*dev)->GetConfigurationDescriptorPtr(dev, 0, &config), kIOReturnSuccess);
    EXPECT_EQ(config->bDescriptorType, 2);
    EXPECT_EQ(config->bConfigurationValue, 1);
    EXPECT_EQ(config->bNumInterfaces, 1);
    // Indexes start at 0 and there is one configuration, so 1 is already past the end.
    EXPECT_EQ((*dev)->GetConfigurationDescriptorPtr(dev, 1, &config), kIOUSBConfigNotFound);
    // Requests need the device open.
    EXPECT_EQ(vendor(0x40, 0x83, {0x2C, 1}), kIOReturnNotOpen);
    EXPECT_EQ((*dev)->ResetDevice(dev), kIOReturnNotOpen);
}

TEST_F(UserClientTest, InterfacesExistOnlyInTheConfiguredState)
{
    ASSERT_EQ((*dev)->USBDeviceOpen(dev), kIOReturnSuccess);
    IOUSBFindInterfaceRequest any{0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF};
    io_iterator_t iterator = IO_OBJECT_NULL;
    ASSERT_EQ((*dev)->CreateInterfaceIterator(dev, &any, &iterator), kIOReturnSuccess);
    // Before configuration the iterator is created successfully but holds nothing; a client has to
    // check for an empty result, not only for an error.
    EXPECT_TRUE(Drain(iterator).empty());
    ASSERT_EQ((*dev)->SetConfiguration(dev, 1), kIOReturnSuccess);
    IOUSBFindInterfaceRequest otherClass{0x07, 0xFFFF, 0xFFFF, 0xFFFF};
    ASSERT_EQ((*dev)->CreateInterfaceIterator(dev, &otherClass, &iterator), kIOReturnSuccess);
    EXPECT_TRUE(Drain(iterator).empty());
    ASSERT_EQ((*dev)->CreateInterfaceIterator(dev, &any, &iterator), kIOReturnSuccess);
    auto interfaces = Drain(iterator);
    ASSERT_EQ(interfaces.size(), 1u);
    EXPECT_TRUE(IOObjectConformsTo(interfaces[0], kIOUSBInterfaceClassName));
    IOUSBInterfaceInterface** first = InterfaceOf(interfaces[0]);
    IOUSBInterfaceInterface** second = InterfaceOf(interfaces[0]);
    IOObjectRelease(interfaces[0]);
    ASSERT_TRUE(first && second);
    EXPECT_EQ((*first)->USBInterfaceOpen(first), kIOReturnSuccess);
    // Both pointers come from the same service, so they compete for one exclusive open.
    EXPECT_EQ((*second)->USBInterfaceOpen(second), kIOReturnExclusiveAccess);
    // Leaving the configuration takes the interface away.
    ASSERT_EQ((*dev)->SetConfiguration(dev, 0), kIOReturnSuccess);
    UInt8 direction, number, type, interval;
    UInt16 maxPacket;
    // The pointer outlives its interface: calls on it report that it is detached, and it still has
    // to be released.
    EXPECT_EQ((*first)->GetPipeProperties(first, 1, &direction, &number, &type, &maxPacket, &interval),
              kIOReturnNotAttached);
    (*first)->Release(first);
    (*second)->Release(second);
}

// One expected row of the pipe table; when the result is an error, the direction, number and type
// are not compared.
struct PipeCase {
    UInt8 pipeRef;
    IOReturn result;
    UInt8 direction, number, type;
};

TEST_F(UserClientTest, PipePropertiesFollowTheEndpoints)
{
    openInterface();
    UInt8 endpoints = 0;
    ASSERT_EQ((*intf)->GetNumEndpoints(intf, &endpoints), kIOReturnSuccess);
    ASSERT_EQ(endpoints, 3);
    // Pipe 0 is the default control pipe and is not among the 3 endpoints counted above, so valid
    // references run from 0 to 3 and 4 is the first unknown one.
    const PipeCase cases[] = {
        {0, kIOReturnSuccess, kUSBAnyDirn, 0, kUSBControl},
        {1, kIOReturnSuccess, kUSBOut, 1, kUSBBulk},
        {2, kIOReturnSuccess, kUSBIn, 2, kUSBBulk},
        {3, kIOReturnSuccess, kUSBIn, 3, kUSBInterrupt},
        {4, kIOUSBUnknownPipeErr, 0, 0, 0},
    };
    for (const PipeCase& c : cases) {
        UInt8 direction = 0, number = 0, type = 0, interval = 0;
        UInt16 maxPacket = 0;
        EXPECT_EQ((*intf)->GetPipeProperties(intf, c.pipeRef, &direction, &number, &type, &maxPacket, &interval),
                  c.result)
            << int(c.pipeRef);
        if (c.result != kIOReturnSuccess)
            continue;
        EXPECT_EQ(direction, c.direction) << int(c.pipeRef);
        EXPECT_EQ(number, c.number) << int(c.pipeRef);
        EXPECT_EQ(type, c.type) << int(c.pipeRef);
        if (c.type == kUSBBulk) {
            EXPECT_EQ(maxPacket, 512);
        }
    }
    UInt8 byte = 0;
    UInt32 size = 1;
    EXPECT_EQ((*intf)->ReadPipe(intf, 1, &byte, &size), kIOReturnBadArgument);  // an OUT pipe
    EXPECT_EQ((*intf)->WritePipe(intf, 2, &byte, 1), kIOReturnBadArgument);     // an IN pipe
    // Pipe 0 can be described but not read as a data pipe, hence an unknown pipe and not a bad
    // argument.
    EXPECT_EQ((*intf)->ReadPipe(intf, 0, &byte, &size), kIOUSBUnknownPipeErr);
}

TEST_F(UserClientTest, AbortPipeEndsAReadWaitingOnAnotherThread)
{
    openInterface();
    ASSERT_EQ(vendor(0x40, 0x83, {0x45}), kIOReturnSuccess);
    auto pending = std::async(std::launch::async, [&] {
        UInt8 buffer[512];
        UInt32 size = sizeof buffer;
        // make_pair takes size by reference and copies it only after ReadPipe has returned, so the
        // pair holds the updated count whichever argument is evaluated first.
        return std::make_pair((*intf)->ReadPipe(intf, 2, buffer, &size), size);
    });
    // A timeout here shows that the read is really blocked, so the abort below has something to
    // end.
    ASSERT_EQ(pending.wait_for(std::chrono::milliseconds(50)), std::future_status::timeout);
    EXPECT_EQ(vendor(0x40, 0x83, {0x2C, 0x01}), kIOReturnSuccess);  // control while the read waits
    EXPECT_EQ((*intf)->AbortPipe(intf, 2), kIOReturnSuccess);
    const auto [result, size] = pending.get();
    EXPECT_EQ(result, kIOReturnAborted);
    EXPECT_EQ(size, 0u);
    UInt8 buffer[64];
    UInt32 wanted = sizeof buffer;
    // The abort ends only the read that was waiting: a new read runs until its own 30 ms limit and
    // reports a timeout, not an abort.
    EXPECT_EQ((*intf)->ReadPipeTO(intf, 2, buffer, &wanted, 30, 30), kIOUSBTransactionTimeout);
    EXPECT_EQ((*intf)->ClearPipeStall(intf, 2), kIOReturnSuccess);
    EXPECT_EQ((*intf)->GetPipeStatus(intf, 2), kIOReturnSuccess);
}

TEST_F(UserClientTest, RequestsReportTheBytesMoved)
{
    openInterface();
    UInt8 value = 0;
    // The two values after the done count are the no-data timeout, 0, and the completion timeout,
    // 1000 ms.
    IOUSBDevRequestTO request{0xC0, 0, 0x8E, 0x00, 1, &value, 0, 0, 1000};
    ASSERT_EQ((*dev)->DeviceRequestTO(dev, &request), kIOReturnSuccess);
    EXPECT_EQ(request.wLenDone, 1u);
    UInt8 odd[3] = {0x2C, 0x01, 0x2D};
    IOUSBDevRequest bad{0x40, 0, 0x83, 0, 3, odd, 0};
    // The same request with the two bytes 0x2C, 0x01 is accepted in the abort test; with three
    // bytes the scanner refuses it, which the client sees as a stall.
    EXPECT_EQ((*dev)->DeviceRequest(dev, &bad), kIOUSBPipeStalled);
    IOUSBDevRequest viaInterface{0xC0, 0, 0x8E, 0x20, 1, &value, 0};
    EXPECT_EQ((*intf)->ControlRequest(intf, 0, &viaInterface), kIOReturnSuccess);
    EXPECT_EQ(value & 0x01, 0x01);
    // Pipe 2 is a bulk pipe, and control requests are accepted on pipe 0.
    EXPECT_EQ((*intf)->ControlRequest(intf, 2, &viaInterface), kIOReturnBadArgument);
}

TEST_F(UserClientTest, DescriptorsHandedOutStayValidWhenTheDeviceChanges)
{
    IOUSBConfigurationDescriptorPtr before = nullptr;
    ASSERT_EQ((*dev)->GetConfigurationDescriptorPtr(dev, 0, &before), kIOReturnSuccess);
    // Switches the scanner to full speed behind the client's back, while the client still holds a
    // descriptor pointer from before.
    scanner->setUsb11(true);
    for (io_service_t again : MatchingDevices())  // the device describes itself anew
        IOObjectRelease(again);
    // Reads through the old pointer after the device was described again; it must not refer to
    // replaced storage.
    EXPECT_EQ(before->bConfigurationValue, 1);
    openInterface();
    UInt8 direction, number, type, interval;
    UInt16 maxPacket = 0;
    ASSERT_EQ((*intf)->GetPipeProperties(intf, 2, &direction, &number, &type, &maxPacket, &interval),
              kIOReturnSuccess);
    // Bulk packets are 64 bytes at full speed, against the 512 seen at high speed, so the pipes
    // follow the new description.
    EXPECT_EQ(maxPacket, 64);
    UInt8 speed = 0;
    (*dev)->GetDeviceSpeed(dev, &speed);
    EXPECT_EQ(speed, kUSBDeviceSpeedFull);
}

} // namespace
