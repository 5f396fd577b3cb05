#pragma once
// The run-time error that a device error on the program's own input or output becomes. The
// operating system's abort-or-retry question is never shown: the call is abandoned instead.

#include <cstdint>

#include "lifetime/RunError.h"
#include "platform/Types.h"

namespace rootfind::lifetime {

constexpr std::uint16_t deviceErrorCode(platform::DeviceFault fault) {
    using platform::DeviceError;
    switch (fault.error) {
        case DeviceError::WriteProtected:
        case DeviceError::SharingViolation:
        case DeviceError::LockViolation:
            return error::kPermissionDenied;
        case DeviceError::UnknownUnit:
            return error::kDeviceUnavailable;
        case DeviceError::DriveNotReady:
            return fault.onDisk ? error::kDiskNotReady : error::kDeviceTimeout;
        case DeviceError::UnknownMedia:
            return fault.onDisk ? error::kDiskMediaError : error::kDeviceIoError;
        case DeviceError::OutOfPaper:
            return error::kOutOfPaper;
        case DeviceError::WriteFault:
            return error::kDeviceFault;
        default:
            return error::kDeviceIoError;
    }
}

}  // namespace rootfind::lifetime
