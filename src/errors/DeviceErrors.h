#pragma once
// The run-time error that a device error on the program's own input or output becomes. The
// operating system's abort-or-retry question is never shown: the call is abandoned instead.

#include <cstdint>

#include "errors/RunError.h"
#include "platform/Types.h"

namespace rootfind::error {

constexpr std::uint16_t deviceErrorCode(platform::DeviceFault fault) {
    using platform::DeviceError;
    switch (fault.error) {
        case DeviceError::WriteProtected:
        case DeviceError::SharingViolation:
        case DeviceError::LockViolation:
            return kPermissionDenied;
        case DeviceError::UnknownUnit:
            return kDeviceUnavailable;
        case DeviceError::DriveNotReady:
            return fault.onDisk ? kDiskNotReady : kDeviceTimeout;
        case DeviceError::UnknownMedia:
            return fault.onDisk ? kDiskMediaError : kDeviceIoError;
        case DeviceError::OutOfPaper:
            return kOutOfPaper;
        case DeviceError::WriteFault:
            return kDeviceFault;
        default:
            return kDeviceIoError;
    }
}

}  // namespace rootfind::error
