// gdi::Region checked against a plain pixel grid: random sequences of operations must
// cover the same pixels, keep their rectangles disjoint and inside the bounds, and give
// one representation for one pixel set.
#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "gdi/region.h"
#include <windows.h>

using gdi::Rect;
using gdi::Region;

namespace {

// Random edges run from 0 to N inclusive, while grid pixels run from 0 to N - 1.
constexpr int N = 32;

// The reference model: one char per pixel, row by row, at index y * N + x. Each cell holds exactly
// 0 or 1, which lets area() sum the cells and lets the xor case compare a cell directly with a
// bool.
struct Grid {
    std::vector<char> on = std::vector<char>(N * N, 0);
    void apply(const Rect& r, int op) { // 0 or, 1 and, 2 minus, 3 xor
        // Visits the whole grid, not just r, because an intersection must also clear the pixels
        // outside r.
        for (int y = 0; y < N; ++y) {
            for (int x = 0; x < N; ++x) {
                bool in = r.contains(x, y);
                char& v = on[y * N + x];
                switch (op) {
                case 0:
                    v = v || in;
                    break;
                case 1:
                    v = v && in;
                    break;
                case 2:
                    v = v && !in;
                    break;
                default:
                    v = v != in;
                    break;
                }
            }
        }
    }
    long long area() const {
        long long a = 0;
        for (char b : on) {
            a += b;
        }
        return a;
    }
};

// A failed ASSERT here returns from this helper only, so the calling test goes on with its next
// step.
void expect_matches(const Region& r, const Grid& g) {
    // Disjoint rectangles, all non-empty, inside the bounding box.
    const auto& rects = r.rects();
    Rect b = r.bounds();
    for (size_t i = 0; i < rects.size(); ++i) {
        ASSERT_FALSE(rects[i].empty());
        EXPECT_EQ(rects[i].intersect(b), rects[i]);
        for (size_t j = i + 1; j < rects.size(); ++j) {
            ASSERT_FALSE(rects[i].intersects(rects[j])) << i << " " << j;
        }
    }
    EXPECT_EQ(r.area(), g.area());
    // Starts at -1 and ends at N to probe a one-pixel ring outside the grid, where the region must
    // contain nothing. The range checks in `want` come first and short-circuit, so g.on is never
    // indexed out of range.
    for (int y = -1; y <= N; ++y) {
        for (int x = -1; x <= N; ++x) {
            bool want = x >= 0 && y >= 0 && x < N && y < N && g.on[y * N + x];
            ASSERT_EQ(r.contains(x, y), want) << x << "," << y;
        }
    }
}

// Sorts two draws per axis into edges: 7 and 3 give left 3 and right 7, covering columns 3 to 6.
// Equal draws give an empty rectangle, so empty operands are tested too.
Rect random_rect(std::mt19937& rng) {
    std::uniform_int_distribution<int> d(0, N);
    int a = d(rng), b = d(rng), c = d(rng), e = d(rng);
    return Rect(std::min(a, b), std::min(c, e), std::max(a, b), std::max(c, e));
}

} // namespace

TEST(Region, RandomOperationsMatchAPixelGrid) {
    // The fixed seed repeats the same sequence on every run of a build, so a failure can be
    // reproduced.
    std::mt19937 rng(1234);
    for (int round = 0; round < 200; ++round) {
        Region r;
        Grid g;
        for (int step = 0; step < 8; ++step) {
            Rect q = random_rect(rng);
            // The first step is a union because the other operations could leave the new region
            // empty; the numbering must match Grid::apply.
            int op = step == 0 ? 0 : static_cast<int>(rng() % 4);
            switch (op) {
            case 0:
                r.unite(q);
                break;
            case 1:
                r.intersect(q);
                break;
            case 2:
                r.subtract(q);
                break;
            default:
                r.exclusive_or(Region(q));
                break;
            }
            g.apply(q, op);
            expect_matches(r, g);
        }
    }
}

TEST(Region, OnePixelSetHasOneRepresentation) {
    // An L shape built two ways.
    Region a(0, 0, 10, 10);
    // Removes the 5 x 5 top-right corner: 100 - 25 = 75. The second route adds 50 + 25 pixels.
    a.subtract(Rect(5, 0, 10, 5));
    Region b(0, 5, 10, 10);
    b.unite(Rect(0, 0, 5, 5));
    EXPECT_EQ(a, b);
    EXPECT_EQ(a.area(), 75);
    EXPECT_FALSE(a.is_rect());
    // Rebuilding a rectangle from pieces gives one rectangle again.
    Region c(0, 0, 5, 10);
    c.unite(Rect(5, 0, 10, 10));
    EXPECT_TRUE(c.is_rect());
    EXPECT_EQ(c.bounds(), Rect(0, 0, 10, 10));
}

TEST(Region, PiecesOfASubtractionAddUp) {
    Region whole(0, 0, 20, 20);
    Region hole(5, 5, 12, 9);
    Region rest = whole - hole;
    EXPECT_EQ(rest.area() + hole.area(), whole.area());
    EXPECT_TRUE((rest & hole).empty());
    EXPECT_EQ(rest | hole, whole);
    EXPECT_TRUE(whole.contains_rect(Rect(5, 5, 12, 9)));
    // This probe straddles the hole's corner: pixel (4, 4) is in `rest` but (5, 5) is not, so it
    // intersects without being contained. The 6 to 8 probe lies wholly in the hole.
    EXPECT_FALSE(rest.contains_rect(Rect(4, 4, 6, 6)));
    EXPECT_TRUE(rest.intersects(Rect(4, 4, 6, 6)));
    EXPECT_FALSE(rest.intersects(Rect(6, 6, 8, 8)));
    Region moved = rest;
    moved.offset(-3, 7);
    EXPECT_EQ(moved.bounds(), Rect(-3, 7, 17, 27));
    EXPECT_EQ(moved.area(), rest.area());
}

TEST(RegionApi, CombineRgnReportsComplexity) {
    HRGN a = CreateRectRgn(0, 0, 10, 10);
    HRGN b = CreateRectRgn(5, 5, 15, 15);
    // The destination must be an existing region; its empty shape is replaced by each successful
    // CombineRgn.
    HRGN d = CreateRectRgn(0, 0, 0, 0);
    EXPECT_EQ(CombineRgn(d, a, b, RGN_OR), COMPLEXREGION);
    EXPECT_TRUE(PtInRegion(d, 14, 14));
    // Inside the bounding box of the union but in neither square, so a test against the box alone
    // would fail here.
    EXPECT_FALSE(PtInRegion(d, 14, 0));
    EXPECT_EQ(CombineRgn(d, a, b, RGN_AND), SIMPLEREGION);
    RECT box;
    EXPECT_EQ(GetRgnBox(d, &box), SIMPLEREGION);
    EXPECT_EQ(box.left, 5);
    EXPECT_EQ(box.bottom, 10);
    EXPECT_EQ(CombineRgn(d, a, a, RGN_DIFF), NULLREGION);
    // RGN_COPY takes only the first source, hence the 0 for the second.
    EXPECT_EQ(CombineRgn(d, a, 0, RGN_COPY), SIMPLEREGION);
    EXPECT_TRUE(EqualRgn(d, a));
    EXPECT_EQ(OffsetRgn(d, 100, 0), SIMPLEREGION);
    // After the move d spans x 100 to 110 and y 0 to 10, so this probe lies inside it.
    RECT probe{104, 4, 106, 6};
    EXPECT_TRUE(RectInRegion(d, &probe));
    SetRectRgn(d, 1, 1, 2, 2);
    EXPECT_TRUE(PtInRegion(d, 1, 1));
    EXPECT_EQ(CombineRgn(d, a, b, 99), ERROR);
    for (HRGN h : {a, b, d}) {
        EXPECT_TRUE(DeleteObject(h));
    }
    EXPECT_FALSE(PtInRegion(a, 1, 1)); // deleted handles are dead
}
