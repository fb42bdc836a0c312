/*
 * Gives the mock default answers drawn from a stored copy of the list. Counts and indexes are
 * taken per device type, in list order, while the identifier and name lookups go by device ID.
 * Because these are ON_CALL defaults, they answer any call that a test's expectations give no
 * action of their own.
 */
#include "checkup/tests/mock_device_manager.h"

#include <algorithm>

using ::testing::_;
using ::testing::Invoke;

namespace {

std::vector<const TestDevice*> OfType(const std::vector<TestDevice>& devices, LONG lDeviceType) {
    std::vector<const TestDevice*> found;
    for (const TestDevice& device : devices)
        if (device.lDeviceType == lDeviceType) found.push_back(&device);
    return found;
}

const TestDevice* WithId(const std::vector<TestDevice>& devices, LONG lDeviceId) {
    for (const TestDevice& device : devices)
        if (device.lDeviceId == lDeviceId) return &device;
    return nullptr;
}

}  // namespace

void MockDeviceManager::ServeDevices(std::vector<TestDevice> devices) {
    m_devices = std::move(devices);
    // The lambdas capture this and read m_devices when called, so a later ServeDevices call
    // changes what they answer.
    ON_CALL(*this, GetDeviceCount(_, _)).WillByDefault(Invoke([this](LONG lType, LONG* plCount) {
        *plCount = static_cast<LONG>(OfType(m_devices, lType).size());
        return S_OK;
    }));
    ON_CALL(*this, GetDeviceByIndex(_, _, _)).WillByDefault(Invoke([this](LONG lType, LONG lIndex, LONG* plId) {
        const auto found = OfType(m_devices, lType);
        // The index counts only devices of the asked type: with two cameras served, camera index 2
        // or -1 gives E_INVALIDARG.
        if (lIndex < 0 || lIndex >= static_cast<LONG>(found.size())) return E_INVALIDARG;
        *plId = found[static_cast<size_t>(lIndex)]->lDeviceId;
        return S_OK;
    }));
    ON_CALL(*this, GetDeviceVidPidRev(_, _, _, _))
        .WillByDefault(Invoke([this](LONG lId, ULONG* pVid, ULONG* pPid, ULONG* pRev) {
            const TestDevice* device = WithId(m_devices, lId);
            if (device == nullptr) return E_INVALIDARG;
            *pVid = device->nVid;
            *pPid = device->nPid;
            *pRev = 1;
            return S_OK;
        }));
    ON_CALL(*this, GetDeviceFriendlyName(_, _, _))
        .WillByDefault(Invoke([this](LONG lId, WCHAR* pszName, ULONG* pdwWords) {
            const TestDevice* device = WithId(m_devices, lId);
            // The buffer size in *pdwWords must leave room for the terminator, so a 5-character
            // name needs at least 6. On success the count written back leaves the terminator out.
            if (device == nullptr || *pdwWords <= device->name.size()) return E_INVALIDARG;
            std::copy(device->name.begin(), device->name.end(), pszName);
            pszName[device->name.size()] = 0;
            *pdwWords = static_cast<ULONG>(device->name.size());
            return S_OK;
        }));
}
