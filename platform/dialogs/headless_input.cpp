// The reader thread of the headless front end.
#include "platform/dialogs/headless_input.h"

#include <deque>
#include <iostream>
#include <mutex>

// Shared with the reader thread, which may outlive the front end.
struct HeadlessInput::Shared {
    std::mutex mutex;
    std::deque<std::string> lines;
    bool ended = false;
    std::function<void()> wake;
};

namespace {

void ReadLines(std::istream& in, const std::shared_ptr<HeadlessInput::Shared>& shared) {
    std::string line;
    while (std::getline(in, line)) {
        if (!line.empty() && line.back() == '\r') {
            line.pop_back();
        }
        {
            std::lock_guard lock(shared->mutex);
            shared->lines.push_back(std::move(line));
        }
        shared->wake();
    }
    {
        std::lock_guard lock(shared->mutex);
        shared->ended = true;
    }
    shared->wake();
}

}  // namespace

HeadlessInput::HeadlessInput(std::istream& in, std::function<void()> wake)
    : m_shared(std::make_shared<Shared>()), m_may_block(in.rdbuf() == std::cin.rdbuf()) {
    m_shared->wake = std::move(wake);
    m_reader = std::thread([&in, shared = m_shared] { ReadLines(in, shared); });
}

HeadlessInput::~HeadlessInput() {
    bool ended = false;
    {
        std::lock_guard lock(m_shared->mutex);
        ended = m_shared->ended;
    }
    if (ended || !m_may_block) {
        m_reader.join();
    } else {
        m_reader.detach();
    }
}

std::optional<std::string> HeadlessInput::Next() {
    std::lock_guard lock(m_shared->mutex);
    if (m_shared->lines.empty()) {
        return std::nullopt;
    }
    std::string line = std::move(m_shared->lines.front());
    m_shared->lines.pop_front();
    return line;
}

bool HeadlessInput::HasLine() const {
    std::lock_guard lock(m_shared->mutex);
    return !m_shared->lines.empty();
}

bool HeadlessInput::Exhausted() const {
    std::lock_guard lock(m_shared->mutex);
    return m_shared->ended && m_shared->lines.empty();
}
