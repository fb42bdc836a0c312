/*
 * The sink table is built once, on the first call, and shared by every sink. Release deletes the
 * object when its count reaches zero, and an event reaches the callback only when one has been
 * set.
 */
#include "checkup/video_events.h"

ULONG CVideoEvents::Release() {
    const ULONG count = --m_cRef;
    if (count == 0) delete this;
    return count;
}

const SinkMap<CVideoEvents>& CVideoEvents::GetSinkMap() {
    static const FUNC_INFO info{VT_EMPTY, {VT_UI4}};
    static const SinkMap<CVideoEvents> map{
        SinkEntry<CVideoEvents>(1, &DIID__IVideoEvents, 1, &CVideoEvents::OnVideoEvent, &info)};
    return map;
}

void CVideoEvents::OnVideoEvent(ULONG ulEvent) {
    if (m_pCallback != nullptr) m_pCallback->OnVideoEvent(ulEvent);
}
