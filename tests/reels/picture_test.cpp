// Drawing a clip's picture, its placeholder, and a picture that appears later.
#include <gtest/gtest.h>

#include "gdi/dc.h"
#include "pictures/Dib.h"
#include "reels_fixture.h"
#include "screen.h"

class PictureTest : public ReelsTest {
protected:
    void SetUp() override {
        ReelsTest::SetUp();
        vtest::fill_screen(0x000000u);
        dc = vtest::whole_screen_dc();
        ASSERT_NE(dc, 0);
    }
    void TearDown() override {
        gdi::release_dc(dc);
        ReelsTest::TearDown();
    }
    uint32_t px(int x, int y) const { return vtest::screen_px(x, y); }
    int count(int x0, int y0, int x1, int y1, uint32_t colour) const {
        int n = 0;
        for (int y = y0; y < y1; ++y) {
            for (int x = x0; x < x1; ++x) {
                n += px(x, y) == colour;
            }
        }
        return n;
    }
    // A 24-bit picture of one colour.
    static std::string bmp(int w, int h, uint32_t rgb) {
        const int row = (w * 3 + 3) / 4 * 4;
        std::string s(54 + row * h, '\0');
        auto put32 = [&](size_t at, uint32_t v) {
            for (int i = 0; i < 4; ++i) {
                s[at + i] = static_cast<char>(v >> (8 * i));
            }
        };
        s[0] = 'B';
        s[1] = 'M';
        put32(10, 54);
        put32(14, 40);
        put32(18, w);
        put32(22, h);
        s[26] = 1;
        s[28] = 24;
        for (int y = 0; y < h; ++y) {
            for (int x = 0; x < w; ++x) {
                s[54 + y * row + x * 3] = static_cast<char>(rgb);
                s[54 + y * row + x * 3 + 1] = static_cast<char>(rgb >> 8);
                s[54 + y * row + x * 3 + 2] = static_cast<char>(rgb >> 16);
            }
        }
        return s;
    }
    HDC dc = 0;
};

TEST_F(PictureTest, MissingPictureDrawsAPlaceholderAndIsRetried) {
    CMovie clip("C:\\CLIPS\\CLIP01.AVI");
    clip.DrawPicture(dc, 20, 30);
    // White box of 112 x 75 with the name written in it; nothing outside.
    const int white = count(20, 30, 132, 105, 0xFFFFFF);
    EXPECT_GT(white, 112 * 75 / 2);
    EXPECT_LT(white, 112 * 75); // the text
    EXPECT_EQ(px(19, 30), 0u);
    EXPECT_EQ(px(132, 30), 0u);
    EXPECT_EQ(px(20, 105), 0u);
    ASSERT_NE(clip.m_pPicture, nullptr);
    EXPECT_FALSE(clip.m_pPicture->IsValid());

    // The picture appears (as after a copy): the next drawing shows it.
    write(c("CLIPS/CLIP01.BMP"), bmp(112, 75, 0x3366CC));
    clip.DrawPicture(dc, 20, 30);
    EXPECT_EQ(count(20, 30, 132, 105, 0x3366CC), 112 * 75);
    ASSERT_TRUE(clip.m_pPicture->IsValid());

    // Loaded once; drawn in its own size, whatever it is.
    std::filesystem::remove(c("CLIPS/CLIP01.BMP"));
    clip.DrawPicture(dc, 200, 200);
    EXPECT_EQ(px(200, 200), 0x3366CCu);

    CMovie odd("C:\\CLIPS\\ODD.AVI");
    write(c("CLIPS/ODD.BMP"), bmp(10, 4, 0x00FF00));
    odd.DrawPicture(dc, 300, 300);
    EXPECT_EQ(count(300, 300, 412, 375, 0x00FF00), 40);
}

TEST_F(PictureTest, CopiedClipLoadsItsPictureOnFirstDrawing) {
    write(c("CLIPS/A.BMP"), bmp(112, 75, 0x102030));
    CMovie src("C:\\CLIPS\\A.AVI");
    CMovie copy(src); // src was never drawn
    ASSERT_NE(copy.m_pPicture, nullptr);
    EXPECT_FALSE(copy.m_pPicture->IsValid());
    copy.DrawPicture(dc, 0, 0);
    EXPECT_EQ(px(111, 74), 0x102030u);

    src.DrawPicture(dc, 0, 0);
    CMovie copy2(src); // copies the loaded picture
    EXPECT_TRUE(copy2.m_pPicture->IsValid());
    EXPECT_NE(copy2.m_pPicture->m_lpBits, src.m_pPicture->m_lpBits);
}
