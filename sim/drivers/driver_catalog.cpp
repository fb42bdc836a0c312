/*
 * Creates a SimDriver on the given state and registers its sets by kind. Both camera kinds offer
 * video; the maker camera also gets the probe set and the maker's sets, and the generic audio and
 * HID kinds get no sets here.
 */
#include "sim/drivers/driver_catalog.h"

#include "sim/drivers/maker_driver_sets.h"
#include "sim/drivers/maker_probe_set.h"

namespace sim {

std::shared_ptr<SimDriver> MakeDriver(DriverKind kind, std::shared_ptr<DeviceStateCell> state) {
    auto driver = std::make_shared<SimDriver>(std::move(state));
    switch (kind) {
        case DriverKind::kMakerCamera:
            driver->AddPropertySet(kMakerProbeSet, std::make_unique<MakerProbeSet>());
            // AddCameraSets' camera event set is passed on so that the maker's lens set can raise
            // camera-control events.
            AddMakerCameraSets(*driver, AddCameraSets(*driver));
            driver->OfferVideo();
            break;
        case DriverKind::kGenericCamera:
            AddCameraSets(*driver);
            driver->OfferVideo();
            break;
        case DriverKind::kMakerAudio:
            AddMakerAudioSets(*driver);
            break;
        case DriverKind::kGenericAudio:
        case DriverKind::kHid:
            break;
    }
    return driver;
}

}  // namespace sim
