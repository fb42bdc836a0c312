#include "devhub/support/x_thread.h"

#include <new>

#include "platform/sync/synch.h"

namespace {

// What a new thread is handed: the object it keeps alive until it ends.
struct ThreadStart {
    std::shared_ptr<CXThread> pThread;
};

void CloseIfOpen(HANDLE* phHandle) {
    if (*phHandle != nullptr) CloseHandle(*phHandle);
    *phHandle = nullptr;
}

}  // namespace

std::shared_ptr<CXThread> CXThread::Create() {
    std::shared_ptr<CXThread> pThread(new (std::nothrow) CXThread);
    if (!pThread) return nullptr;
    pThread->m_hStopEvent = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    if (pThread->m_hStopEvent == nullptr) return nullptr;
    return pThread;
}

CXThread::~CXThread() {
    // The last reference goes only once the thread has ended (it holds one),
    // so nothing waits here.
    CloseIfOpen(&m_hThread);
    CloseIfOpen(&m_hDoneEvent);
    CloseIfOpen(&m_hStartedEvent);
    CloseIfOpen(&m_hStopEvent);
}

HRESULT CXThread::Start(Body pBody, void* pUser) {
    if (m_bStarted || pBody == nullptr) return E_FAIL;
    m_hDoneEvent = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    m_hStartedEvent = CreateEventW(nullptr, FALSE, FALSE, nullptr);
    auto* pStart = new (std::nothrow) ThreadStart{shared_from_this()};
    if (m_hDoneEvent == nullptr || m_hStartedEvent == nullptr || pStart == nullptr) {
        delete pStart;
        CloseIfOpen(&m_hDoneEvent);
        CloseIfOpen(&m_hStartedEvent);
        return E_FAIL;
    }
    m_pBody = pBody;
    m_pUser = pUser;
    m_bRunning = true;
    m_bStarted = true;
    m_hThread = CreateThread(nullptr, 0, &CXThread::ThreadProc, pStart, 0, nullptr);
    if (m_hThread == nullptr) {
        delete pStart;
        m_bRunning = false;
        m_bDone = true;  // nothing runs; a Stop answers at once
        SetEvent(m_hDoneEvent);
        return E_FAIL;
    }
    return S_OK;
}

DWORD CXThread::ThreadProc(void* pParameter) {
    std::shared_ptr<CXThread> pThread = std::move(static_cast<ThreadStart*>(pParameter)->pThread);
    delete static_cast<ThreadStart*>(pParameter);
    SetEvent(pThread->m_hStartedEvent);
    // A stop that came first keeps the body from running at all.
    if (WaitForSingleObject(pThread->m_hStopEvent, 0) == WAIT_TIMEOUT)
        pThread->m_pBody(pThread.get(), pThread.get(), pThread->m_pUser);
    pThread->m_bDone = true;
    SetEvent(pThread->m_hDoneEvent);
    return 0;  // the last reference may go here, on this thread
}

HRESULT CXThread::Stop(DWORD dwTimeoutMs) {
    m_bRunning = false;
    SetEvent(m_hStopEvent);
    if (!m_bStarted || m_bDone) return S_OK;
    if (WaitForSingleObject(m_hDoneEvent, dwTimeoutMs) != WAIT_OBJECT_0) return HRESULT_FROM_WIN32(ERROR_TIMEOUT);
    return S_OK;
}
