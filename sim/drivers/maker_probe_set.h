// The property set the maker's camera driver answers set-support queries for;
// software uses that answer to recognise the maker's cameras. Its properties
// are the driver's own business and are not offered.
#pragma once

#include "sim/drivers/property_set_handler.h"

namespace sim {

inline constexpr GUID kMakerProbeSet = {0x22CA01A0, 0xCD31, 0x11D0, {0x8B, 0x18, 0x00, 0xAA, 0x00, 0xCF, 0x90, 0xF9}};

class MakerProbeSet : public PropertySetHandler {
public:
    DWORD Handle(const KsRequest&, DWORD* returned) override {
        *returned = 0;
        return ERROR_NOT_FOUND;
    }
};

}  // namespace sim
