/*
 * Answers the dropped-frames GET with both counters read inside one With call, so they come from
 * the same moment; any other property id is not found.
 */
#include "sim/drivers/dropped_frames_set.h"

namespace sim {

namespace {

constexpr ULONG kDroppedFramesCurrent = 0;
// A 640x480 frame in a 4:2:2 format.
constexpr ULONG kAverageFrameSize = 640 * 480 * 2;

// The four fields are a 24-byte KSPROPERTY, two 8-byte counts and a 4-byte size, which padding to
// 8-byte alignment brings to the 48 bytes the assert demands.
struct DroppedFramesAnswer {
    KSPROPERTY property;
    LONGLONG picture_number;
    LONGLONG drop_count;
    ULONG average_frame_size;
};
static_assert(sizeof(DroppedFramesAnswer) == 48);

}  // namespace

DWORD DroppedFramesSet::Handle(const KsRequest& request, DWORD* returned) {
    *returned = 0;
    if (request.property.Id != kDroppedFramesCurrent) return ERROR_NOT_FOUND;
    if (!(request.property.Flags & KSPROPERTY_TYPE_GET)) return ERROR_INVALID_FUNCTION;
    DroppedFramesAnswer answer{};
    answer.property = request.property;
    state_.With([&](DeviceState& state) {
        answer.picture_number = state.frames_captured;
        answer.drop_count = state.frames_dropped;
    });
    answer.average_frame_size = kAverageFrameSize;
    return WriteReply(request, &answer, sizeof(answer), returned);
}

}  // namespace sim
