/*
 * Builds the world each speakerphone test runs in and a window that keeps what is posted to it.
 * SetUp opens the component runtime on the thread, loads the usual scenario into the global
 * simulated machine, speeds its audio up and points the temporary folder at the test's folder;
 * TearDown puts the speed back. PostedMessages stores each message from WM_USER up in m_kept, and
 * WaitFor and Collect pump the thread's queue and take from that list.
 */
#include "checkup/tests/speakerphone_world.h"

#include <cstdlib>
#include <fstream>
#include <iterator>

#include "platform/com/com_runtime.h"
#include "sim/machine/machine.h"
#include "sim/machine/scenario_parser.h"
#include "sim/sim.h"
#include "testing/message_pump.h"

void SpeakerphoneWorldTest::SetUp() {
    ASSERT_EQ(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED), S_OK);
    UseWorld(kWorld);
    // kAudioSpeed is 12, so the fifteen seconds of recording pass in about 1.25 s.
    sim::machine().audio().SetSpeed(kAudioSpeed);
    tempDir.Set(folder.path());
}

void SpeakerphoneWorldTest::TearDown() {
    // The simulated machine is global, so its speed would otherwise carry into the next test.
    sim::machine().audio().SetSpeed(1);
    CoUninitialize();
}

void SpeakerphoneWorldTest::UseWorld(const std::string& scenario_lines) {
    sim::Scenario scenario;
    std::string error;
    ASSERT_TRUE(sim::ParseScenario(scenario_lines, "test", &scenario, &error)) << error;
    sim::machine().LoadScenario(scenario);
}

void SpeakerphoneWorldTest::Sim(const std::string& command) {
    std::string output;
    ASSERT_TRUE(sim::RunCommand(command, &output)) << output;
}

PostedMessages::PostedMessages() {
    WNDCLASSW existing{};
    // The class is registered once per process; later instances reuse it.
    if (!GetClassInfoW(nullptr, u"PostedMessages", &existing)) {
        WNDCLASSW wc{};
        wc.lpfnWndProc = &PostedMessages::WindowProc;
        wc.lpszClassName = u"PostedMessages";
        RegisterClassW(&wc);
    }
    m_hwnd = CreateWindowExW(0, u"PostedMessages", u"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, nullptr, nullptr);
    // Lets the static WindowProc find this object; messages that arrive before this line find no
    // object and go to the default procedure.
    SetWindowLongPtrW(m_hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
}

PostedMessages::~PostedMessages() { DestroyWindow(m_hwnd); }

LRESULT PostedMessages::WindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    auto* self = reinterpret_cast<PostedMessages*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
    // Only messages numbered WM_USER or higher are kept; system messages get default handling.
    if (self && message >= WM_USER) {
        self->m_kept.push_back(MSG{hwnd, message, wParam, lParam, 0, {}});
        return 0;
    }
    return DefWindowProcW(hwnd, message, wParam, lParam);
}

bool PostedMessages::WaitFor(UINT message, MSG* msg, int timeout_ms) {
    // Removes just the first kept message with this number, so a later wait for the same number
    // finds the next one; it returns right after the erase, so the invalidated iterator is never
    // used.
    auto take = [&] {
        for (auto it = m_kept.begin(); it != m_kept.end(); ++it) {
            if (it->message != message) continue;
            if (msg) *msg = *it;
            m_kept.erase(it);
            return true;
        }
        return false;
    };
    return devhub_test::PumpMessagesUntil(take, timeout_ms);
}

std::vector<MSG> PostedMessages::Collect(int milliseconds) {
    // The condition is never true, so this always pumps for the whole time.
    devhub_test::PumpMessagesUntil([] { return false; }, milliseconds);
    // Hands back everything kept so far and leaves the list empty.
    return std::exchange(m_kept, {});
}

std::vector<BYTE> FileBytes(const std::u16string& path) {
    std::ifstream in(to_utf8(path), std::ios::binary);
    if (!in) return {};
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}
