/*
 * Applies one setting of a "device" line to a ScenarioDevice. ApplySetting handles "unplugged"
 * itself and then looks the key up in two fixed tables. DeviceHandlers entries check that the
 * setting fits the model, parse the value and set fields of the device. DriverValueNames keys
 * become registry values, which ParseDriverValue encodes and ApplySetting appends to
 * driver_values. A DeviceHandlers key cannot carry a function prefix, while a driver value may if
 * the model has that function. Each path returns an empty string or one message, mostly built by
 * BadValue.
 */
#include "sim/machine/scenario_settings.h"

#include <cctype>
#include <charconv>
#include <functional>
#include <map>
#include <sstream>

#include "platform/registry/registry.h"

namespace sim {
namespace {

using Value = std::optional<std::string>;
using Handler = std::function<std::string(const DeviceModel&, const Value&, ScenarioDevice*)>;

std::string Quote(const std::string& text) { return "\"" + text + "\""; }

std::string BadValue(const std::string& value, const std::string& key, const std::string& expected) {
    return "bad value " + Quote(value) + " for " + Quote(key) + " (expected " + expected + ")";
}

std::optional<unsigned long> ParseNumber(const std::string& text, int base) {
    if (text.empty()) return std::nullopt;
    std::string_view digits = text;
    // In base 10 a "0x" or "0X" prefix switches to hex, so "0x1F" gives 31, while "0x" alone is
    // too short to switch and fails at the 'x'. from_chars accepts no sign or blank, and a number
    // too large for unsigned long fails.
    if (base == 10 && digits.size() > 2 && digits[0] == '0' && (digits[1] == 'x' || digits[1] == 'X')) {
        digits.remove_prefix(2);
        base = 16;
    }
    unsigned long number = 0;
    auto [end, status] = std::from_chars(digits.data(), digits.data() + digits.size(), number, base);
    if (status != std::errc() || end != digits.data() + digits.size()) return std::nullopt;
    return number;
}

std::optional<bool> ParseYesNo(const std::string& text) {
    // "1" and "0" are accepted alongside yes and no, though the messages mention only yes and no.
    if (text == "yes" || text == "1") return true;
    if (text == "no" || text == "0") return false;
    return std::nullopt;
}

std::vector<std::string> SplitCommas(const std::string& text) {
    std::vector<std::string> parts;
    std::stringstream stream(text);
    // An empty text gives no parts at all, and a trailing comma adds no empty part, but "a,,b"
    // yields an empty middle part.
    for (std::string part; std::getline(stream, part, ',');) parts.push_back(part);
    return parts;
}

Handler UsbId(const std::string& key, std::optional<WORD> ScenarioDevice::*field) {
    // Like every handler, this dereferences value without a check, because ApplySetting refuses a
    // key without a value before calling any handler.
    return [key, field](const DeviceModel&, const Value& value, ScenarioDevice* device) -> std::string {
        // Exactly four characters parsed as hex: "046d" gives 0x046D. "0x12" also has four but
        // stops at the 'x' and is refused, and "46d" is refused for its length.
        auto number = value->size() == 4 ? ParseNumber(*value, 16) : std::nullopt;
        if (!number) return BadValue(*value, key, "4 hex digits");
        device->*field = static_cast<WORD>(*number);
        return {};
    };
}

Handler YesNo(const std::string& key, bool ScenarioDevice::*field) {
    return [key, field](const DeviceModel&, const Value& value, ScenarioDevice* device) -> std::string {
        auto flag = ParseYesNo(*value);
        if (!flag) return BadValue(*value, key, "yes or no");
        device->*field = *flag;
        return {};
    };
}

const std::map<std::string, Handler>& DeviceHandlers() {
    static const std::map<std::string, Handler> handlers = {
        {"vid", UsbId("vid", &ScenarioDevice::vid)},
        {"pid", UsbId("pid", &ScenarioDevice::pid)},
        {"rev", UsbId("rev", &ScenarioDevice::rev)},
        {"in-use",
         [](const DeviceModel& model, const Value& value, ScenarioDevice* device) -> std::string {
             if (!HasFunction(model, "video")) return "\"in-use\" does not apply to " + model.model;
             auto flag = ParseYesNo(*value);
             if (!flag) return BadValue(*value, "in-use", "yes or no");
             // "yes" records kAnotherApplication as the holder, and "no" empties the field, which
             // marks the camera as free. in-use and in-use-by write the same field, so on one line
             // the later of the two wins.
             device->in_use_by = *flag ? kAnotherApplication : "";
             return {};
         }},
        {"in-use-by",
         [](const DeviceModel& model, const Value& value, ScenarioDevice* device) -> std::string {
             if (!HasFunction(model, "video")) return "\"in-use-by\" does not apply to " + model.model;
             // A program name follows the same character rules as a device name.
             if (!IsValidDeviceName(*value)) return BadValue(*value, "in-use-by", "a program name (letters, digits, '-' or '_')");
             device->in_use_by = *value;
             return {};
         }},
        {"holder-user",
         [](const DeviceModel& model, const Value& value, ScenarioDevice* device) -> std::string {
             if (!HasFunction(model, "video")) return "\"holder-user\" does not apply to " + model.model;
             if (*value != "self" && *value != "other") return BadValue(*value, "holder-user", "self or other");
             // "self" stores false, meaning the holding program runs under the same account.
             device->holder_other_user = *value == "other";
             return {};
         }},
        {"packed-setting",
         [](const DeviceModel& model, const Value& value, ScenarioDevice* device) -> std::string {
             if (!HasFunction(model, "video")) return "\"packed-setting\" does not apply to " + model.model;
             if (*value != "new" && *value != "old" && *value != "none")
                 return BadValue(*value, "packed-setting", "new, old or none");
             device->packed_setting = *value;
             return {};
         }},
        {"service",
         [](const DeviceModel& model, const Value& value, ScenarioDevice* device) -> std::string {
             if (!HasFunction(model, "video")) return "\"service\" does not apply to " + model.model;
             if (!IsValidDeviceName(*value)) return BadValue(*value, "service", "a driver service name");
             device->video_service = *value;
             return {};
         }},
        {"zoom",
         [](const DeviceModel& model, const Value& value, ScenarioDevice* device) -> std::string {
             if (!HasFunction(model, "video")) return "\"zoom\" does not apply to " + model.model;
             // After the model check, this reuses a YesNo handler, built anew on each call.
             return YesNo("zoom", &ScenarioDevice::zoom)(model, value, device);
         }},
        {"speaker",
         [](const DeviceModel& model, const Value& value, ScenarioDevice* device) -> std::string {
             // This depends on the model's has_speaker flag, not on its functions; the same holds
             // for "loop".
             if (!model.has_speaker) return "\"speaker\" does not apply to " + model.model;
             return YesNo("speaker", &ScenarioDevice::speaker)(model, value, device);
         }},
        {"name",
         [](const DeviceModel&, const Value& value, ScenarioDevice* device) -> std::string {
             // Only the characters are checked here; ParseScenario then refuses a name that is
             // already taken.
             if (!IsValidDeviceName(*value)) return BadValue(*value, "name", "letters, digits, '-' or '_'");
             device->name = *value;
             return {};
         }},
        {"friendly",
         [](const DeviceModel&, const Value& value, ScenarioDevice* device) -> std::string {
             // An empty text is refused; a text with blanks can only come through quotes on the
             // scenario line.
             if (value->empty()) return BadValue(*value, "friendly", "a text");
             device->friendly_name = *value;
             return {};
         }},
        {"manufacturer",
         [](const DeviceModel&, const Value& value, ScenarioDevice* device) -> std::string {
             if (value->empty()) return BadValue(*value, "manufacturer", "a text");
             device->manufacturer = *value;
             return {};
         }},
        {"mic",
         [](const DeviceModel& model, const Value& value, ScenarioDevice* device) -> std::string {
             if (!HasFunction(model, "audio")) return "\"mic\" does not apply to " + model.model;
             if (*value != "ok" && *value != "muted" && *value != "stalled")
                 return BadValue(*value, "mic", "ok, muted or stalled");
             device->mic = *value;
             return {};
         }},
        {"audio-start",
         [](const DeviceModel& model, const Value& value, ScenarioDevice* device) -> std::string {
             if (!HasFunction(model, "audio")) return "\"audio-start\" does not apply to " + model.model;
             if (*value != "ok" && *value != "fails") return BadValue(*value, "audio-start", "ok or fails");
             device->audio_start_fails = *value == "fails";
             return {};
         }},
        {"loop",
         [](const DeviceModel& model, const Value& value, ScenarioDevice* device) -> std::string {
             if (!model.has_speaker) return "\"loop\" does not apply to " + model.model;
             auto connected = ParseYesNo(*value);
             if (!connected) return BadValue(*value, "loop", "yes or no");
             // The value says whether the loop is connected, so it is stored inverted: "loop=no"
             // sets loop_broken.
             device->loop_broken = !*connected;
             return {};
         }},
        {"volume-steps",
         [](const DeviceModel& model, const Value& value, ScenarioDevice* device) -> std::string {
             if (!HasFunction(model, "audio")) return "\"volume-steps\" does not apply to " + model.model;
             // Decimal or 0x hex, so "0xFFFF" gives 65535, while 0 and 65536 are refused.
             auto number = ParseNumber(*value, 10);
             if (!number || *number < 1 || *number > 65535) return BadValue(*value, "volume-steps", "1 to 65535");
             device->volume_steps = static_cast<unsigned>(*number);
             return {};
         }},
        {"noise-cancellation",
         [](const DeviceModel& model, const Value& value, ScenarioDevice* device) -> std::string {
             // This applies only to a maker model that also has an audio function.
             if (!model.maker || !HasFunction(model, "audio"))
                 return "\"noise-cancellation\" does not apply to " + model.model;
             return YesNo("noise-cancellation", &ScenarioDevice::noise_cancellation)(model, value, device);
         }},
        {"effects",
         [](const DeviceModel& model, const Value& value, ScenarioDevice* device) -> std::string {
             if (!HasFunction(model, "video")) return "\"effects\" does not apply to " + model.model;
             // The list is emptied first, so "effects=" gives no parts and leaves it empty. A bad
             // name returns with the names before it already stored.
             device->effects.clear();
             for (const std::string& effect : SplitCommas(*value)) {
                 if (!IsValidDeviceName(effect)) return BadValue(*value, "effects", "names separated by commas");
                 device->effects.push_back(effect);
             }
             return {};
         }},
    };
    return handlers;
}

// The maker's installer values: key -> registry value name; "excl" is binary.
const std::map<std::string, std::string>& DriverValueNames() {
    static const std::map<std::string, std::string> names = {
        {"noenum", "PelloraNoEnum"}, {"oemtype", "PelloraOEMType"}, {"customtype", "PelloraCustomDevType"},
        {"excl", "PelloraExclDevs"}, {"isorv", "PelloraIsOrvDev"},   {"depth", "PelloraDevDepth"},
    };
    return names;
}

std::string ParseDriverValue(const std::string& key, const std::string& value, DriverValueSetting* setting) {
    // data stays empty and type stays REG_NONE, and the caller still stores the setting, which
    // DriverValueSetting reads as "do not write it".
    if (value == "none") return {};  // leave the value out of the driver key
    if (key == "excl") {
        std::vector<BYTE> bytes;
        for (const std::string& part : SplitCommas(value)) {
            // Each part is decimal or 0x hex and at most 255, so "1,0x10,255" gives the bytes 01
            // 10 FF.
            auto number = ParseNumber(part, 10);
            if (!number || *number > 255) return BadValue(value, key, "numbers 0 to 255 separated by commas");
            bytes.push_back(static_cast<BYTE>(*number));
        }
        // An empty value has no parts and so no bytes, and is refused here.
        if (bytes.empty()) return BadValue(value, key, "numbers 0 to 255 separated by commas");
        setting->type = REG_BINARY;
        setting->data = bytes;
        return {};
    }
    auto number = ParseNumber(value, 10);
    // Numbers above 0xFFFFFFFF would not fit a DWORD and are refused.
    if (!number || *number > 0xFFFFFFFFul) return BadValue(value, key, "a number or none");
    DWORD dword = static_cast<DWORD>(*number);
    // The DWORD's bytes are copied as they lie in memory, so on a little-endian machine 258
    // becomes 02 01 00 00.
    const BYTE* raw = reinterpret_cast<const BYTE*>(&dword);
    setting->type = REG_DWORD;
    setting->data = std::vector<BYTE>(raw, raw + sizeof dword);
    return {};
}

}  // namespace

// The name must be non-empty and hold only letters, digits, '-' and '_'. The same rule checks
// device, program, service and effect names.
bool IsValidDeviceName(const std::string& name) {
    if (name.empty()) return false;
    for (char c : name)
        if (!std::isalnum(static_cast<unsigned char>(c)) && c != '-' && c != '_') return false;
    return true;
}

std::string ApplySetting(const DeviceModel& model, const std::string& function, const std::string& key,
                         const std::optional<std::string>& value, ScenarioDevice* device) {
    // "unplugged" is a bare flag, so any value (even "unplugged=") or a function prefix is
    // refused.
    if (key == "unplugged") {
        if (value || !function.empty()) return "\"unplugged\" takes no value";
        device->unplugged = true;
        return {};
    }
    // Both tables are searched before the value is checked, so an unknown key is reported as
    // unknown and "vid" without '=' as missing a value.
    auto value_name = DriverValueNames().find(key);
    auto handler = DeviceHandlers().find(key);
    if (value_name == DriverValueNames().end() && handler == DeviceHandlers().end())
        return "unknown setting " + Quote(key);
    if (!value) return "setting " + Quote(key) + " needs a value";
    // Handler keys apply to the whole device, so "video.zoom=no" is refused even on a camera with
    // a video function.
    if (handler != DeviceHandlers().end()) {
        if (!function.empty()) return Quote(key) + " cannot be limited to a function";
        return handler->second(model, value, device);
    }
    // A driver value without a prefix applies to every function. With one, the model must have
    // that function, so "audio.noenum=1" on a model without audio is refused.
    if (!function.empty() && !HasFunction(model, function))
        return model.model + " has no function " + Quote(function);
    // REG_NONE and the empty data remain as they are when the value is "none".
    DriverValueSetting setting{function, value_name->second, REG_NONE, std::nullopt};
    std::string problem = ParseDriverValue(key, *value, &setting);
    // Only a setting that parsed is appended, so the list keeps the order of the line.
    if (problem.empty()) device->driver_values.push_back(std::move(setting));
    return problem;
}

}  // namespace sim
