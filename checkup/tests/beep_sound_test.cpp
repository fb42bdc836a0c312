// The beep resource: its header byte for byte and its samples.
#include "checkup/beep_sound.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <vector>

namespace {

// Empty when the resource is missing, so the size assertions fail instead of reading through a
// null pointer.
std::vector<BYTE> Beep() {
    const BYTE* bytes = nullptr;
    DWORD size = 0;
    EXPECT_TRUE(FindProgramResource(u"WAVE", 132, &bytes, &size));
    return bytes ? std::vector<BYTE>(bytes, bytes + size) : std::vector<BYTE>();
}

TEST(BeepSoundTest, IsACanonicalWaveOf2735MonoSamples) {
    const std::vector<BYTE> beep = Beep();
    // 44 header bytes plus 2735 two-byte samples (5470 bytes) make 5514.
    ASSERT_EQ(beep.size(), 44u + 5470u);
    const std::vector<BYTE> header(beep.begin(), beep.begin() + 44);
    const std::vector<BYTE> expected = {'R',  'I',  'F', 'F', 0x82, 0x15, 0, 0, 'W', 'A', 'V', 'E', 'f',  'm', 't',
                                        ' ',  16,   0,   0,   0,    1,    0, 1, 0,   0x80, 0xBB, 0, 0, 0x00, 0x77,
                                        0x01, 0x00, 2,   0,   16,   0,    'd', 'a', 't', 'a', 0x5E, 0x15, 0, 0};
    EXPECT_EQ(header, expected);
}

TEST(BeepSoundTest, IsNearSilenceThenA300HzSquareWave) {
    const std::vector<BYTE> beep = Beep();
    ASSERT_EQ(beep.size(), 5514u);
    // Sample i is the little-endian 16-bit value at byte 44 + 2i.
    auto sample = [&](size_t i) { return static_cast<SHORT>(beep[44 + 2 * i] | (beep[45 + 2 * i] << 8)); };
    int loudest_lead_in = 0;
    // The first 91 samples are the lead-in: quiet, but not all zero.
    for (size_t i = 0; i < 91; ++i) loudest_lead_in = std::max(loudest_lead_in, std::abs(int(sample(i))));
    EXPECT_LE(loudest_lead_in, 35);
    EXPECT_GT(loudest_lead_in, 0);
    for (size_t i = 91; i < 2735; ++i) {
        // The sign flips every 80 samples: sample 171 gives (171 - 91) / 80 = 1, which is odd, so
        // -3202.
        const SHORT expected = ((i - 91) / 80) % 2 == 0 ? 3202 : -3202;
        ASSERT_EQ(sample(i), expected) << "sample " << i;
    }
}

TEST(BeepSoundTest, OnlyThatResourceExists) {
    const BYTE* bytes = nullptr;
    DWORD size = 0;
    // A neighbouring number and another type are both absent; only the type is matched ignoring
    // case.
    EXPECT_FALSE(FindProgramResource(u"WAVE", 133, &bytes, &size));
    EXPECT_FALSE(FindProgramResource(u"RCDATA", 132, &bytes, &size));
    EXPECT_TRUE(FindProgramResource(u"wave", 132, &bytes, &size));  // types match ignoring case
}

}  // namespace
