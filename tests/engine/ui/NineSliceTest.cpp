/*
 * Checks how a node's rectangle is cut into at most nine quads, each paired with a part of the
 * picture, from a size, a picture size and four insets. The table test reduces the quads to sorted
 * lists of distinct edges with gridOf() and compares these with expectEdges(), so a case states
 * grid lines instead of nine rectangles. The later tests pin the order of the quads, the result
 * for broken numbers, and how Panel and Image apply the slicing to their own size and picture.
 * Positions go up in y while picture coordinates go down in v, so the bottom row has the largest
 * v.
 */
#include "engine/ui/NineSlice.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "engine/ui/Image.h"
#include "engine/ui/LayoutLoader.h"
#include "engine/ui/Panel.h"
#include "tests/engine/ui/UiTest.h"

namespace engine::test {
namespace {

// The edges of the columns (x) and rows (y, going up) a slicing produced, and the same in the
// picture (u, v going down), read back from its quads.
struct Grid {
    // Each list is ascending without repeats. Lists may differ in length: with the centre column
    // gone, x has three edges while u keeps four, because the picture's middle is skipped.
    std::vector<float> x, y, u, v;
};

// Adds a value unless one within 1e-4 is there already, so the edge shared by two neighbours
// counts once even if rounding makes the two differ slightly.
void addEdge(std::vector<float>& edges, float value) {
    for (float e : edges) {
        if (std::fabs(e - value) < 1e-4f) {
            return;
        }
    }
    edges.push_back(value);
}

// Nine quads bring 18 values per axis, which collapse to four: 0, 16, 184 and 200 for a node 200
// wide with insets of 16.
Grid gridOf(const NineSlice& slices) {
    Grid g;
    for (const SliceQuad& q : slices) {
        addEdge(g.x, q.rect.minX());
        addEdge(g.x, q.rect.maxX());
        addEdge(g.y, q.rect.minY());
        addEdge(g.y, q.rect.maxY());
        addEdge(g.u, q.uv.minX());
        addEdge(g.u, q.uv.maxX());
        addEdge(g.v, q.uv.minY());
        addEdge(g.v, q.uv.maxY());
    }
    // Quads arrive from the bottom row up, so v is collected starting with its largest values;
    // without the sort it could not be compared with an ascending list.
    for (auto* edges : {&g.x, &g.y, &g.u, &g.v}) {
        std::sort(edges->begin(), edges->end());
    }
    return g;
}

// The size check leaves this helper early, which keeps the loop from reading past the shorter
// list. The calling test goes on with its other axes.
void expectEdges(const std::vector<float>& actual, const std::vector<float>& expected,
                 const std::string& what) {
    ASSERT_EQ(actual.size(), expected.size()) << what;
    for (std::size_t i = 0; i < expected.size(); ++i) {
        EXPECT_NEAR(actual[i], expected[i], 1e-4f) << what << " edge " << i;
    }
}

TEST(NineSliceTest, CornersKeepTheirSizeEdgesAndCentreStretch) {
    struct Case {
        const char* what;
        Size size;
        Size picture;
        // The order is left, bottom, right, top: {16, 8, 32, 24} on 100 x 100 puts the inner lines
        // at x 16 and 100 - 32 = 68, and at y 8 and 100 - 24 = 76.
        CapInsets insets;
        int quads;
        std::vector<float> x, y, u, v;
    };
    // Fitting corners into a small node changes the node's lines but not the picture's. In "short
    // and uneven" the corners become 15 and 5 high, yet v still cuts at 10/64 and 1 - 30/64 =
    // 34/64. Insets too wide for the picture shrink on both sides: 30 + 10 into 20 gives 15 and 5,
    // so u cuts at 15/20 = 0.75.
    const Case cases[] = {
        {"rounded card",
         {200, 100},
         {64, 64},
         {16, 16, 16, 16},
         9,
         {0, 16, 184, 200},
         {0, 16, 84, 100},
         {0, 0.25f, 0.75f, 1},
         {0, 0.25f, 0.75f, 1}},
        // Bottom 8 and top 24: the bottom row takes the picture's last 8 rows (v down).
        {"uneven insets",
         {100, 100},
         {64, 64},
         {16, 8, 32, 24},
         9,
         {0, 16, 68, 100},
         {0, 8, 76, 100},
         {0, 0.25f, 0.5f, 1},
         {0, 0.375f, 0.875f, 1}},
        {"no insets", {300, 40}, {64, 64}, {}, 1, {0, 300}, {0, 40}, {0, 1}, {0, 1}},
        {"picture of unknown size",
         {300, 40},
         {0, 0},
         {16, 16, 16, 16},
         1,
         {0, 300},
         {0, 40},
         {0, 1},
         {0, 1}},
        // Narrower than two corners: they shrink to half the width each, no centre column.
        {"narrow",
         {20, 100},
         {64, 64},
         {16, 16, 16, 16},
         6,
         {0, 10, 20},
         {0, 16, 84, 100},
         {0, 0.25f, 0.75f, 1},
         {0, 0.25f, 0.75f, 1}},
        // Shrunk in proportion: 30 + 10 into 20 gives 15 and 5.
        {"short and uneven",
         {100, 20},
         {64, 64},
         {16, 30, 16, 10},
         6,
         {0, 16, 84, 100},
         {0, 15, 20},
         {0, 0.25f, 0.75f, 1},
         {0, 10 / 64.0f, 34 / 64.0f, 1}},
        // Insets wider than the picture are cut to it.
        {"insets beyond the picture",
         {200, 200},
         {20, 20},
         {30, 30, 10, 10},
         9,
         {0, 15, 195, 200},
         {0, 15, 195, 200},
         {0, 0.75f, 1},
         {0, 0.25f, 1}},
        {"exactly two corners",
         {32, 32},
         {64, 64},
         {16, 16, 16, 16},
         4,
         {0, 16, 32},
         {0, 16, 32},
         {0, 0.25f, 0.75f, 1},
         {0, 0.25f, 0.75f, 1}},
    };
    for (const Case& c : cases) {
        const NineSlice slices = nineSlice(c.size, c.picture, c.insets);
        EXPECT_EQ(slices.count, c.quads) << c.what;
        float area = 0.0f;
        for (const SliceQuad& q : slices) {
            // Strictly positive, because an empty column or row has to be left out, not returned
            // as flat quads: a node 20 wide with corners of 16 gives 6 quads, not 9.
            EXPECT_GT(q.rect.size.width, 0.0f) << c.what;
            EXPECT_GT(q.rect.size.height, 0.0f) << c.what;
            // Zero is allowed here. With insets that use up the whole picture, the centre still
            // covers part of the node but takes its colour from a strip of no width, at u 0.75 in
            // that case.
            EXPECT_GE(q.uv.size.width, 0.0f) << c.what;
            EXPECT_GE(q.uv.size.height, 0.0f) << c.what;
            EXPECT_GE(q.uv.minX(), 0.0f) << c.what;
            EXPECT_LE(q.uv.maxX(), 1.0f) << c.what;
            EXPECT_GE(q.uv.minY(), 0.0f) << c.what;
            EXPECT_LE(q.uv.maxY(), 1.0f) << c.what;
            area += q.rect.size.width * q.rect.size.height;
        }
        // The quads tile the node exactly.
        EXPECT_NEAR(area, c.size.width * c.size.height, 0.01f) << c.what;
        const Grid g = gridOf(slices);
        expectEdges(g.x, c.x, std::string(c.what) + " x");
        expectEdges(g.y, c.y, std::string(c.what) + " y");
        expectEdges(g.u, c.u, std::string(c.what) + " u");
        expectEdges(g.v, c.v, std::string(c.what) + " v");
    }
}

TEST(NineSliceTest, TheBottomLeftCornerComesFromTheBottomLeftOfThePicture) {
    // Bottom 8 and top 24 differ on purpose: with equal insets a picture turned upside down would
    // give the same numbers.
    const NineSlice slices = nineSlice({200, 100}, {64, 64}, {16, 8, 16, 24});
    // The fixed indexes below hold for a full grid only. Quads run left to right and from the
    // bottom row up: 0 is bottom left, 4 the centre, 8 top right.
    ASSERT_EQ(slices.count, 9);
    const SliceQuad& bottomLeft = slices.quads[0];
    EXPECT_EQ(bottomLeft.rect, Rect(0, 0, 16, 8));
    EXPECT_FLOAT_EQ(bottomLeft.uv.minX(), 0.0f);
    EXPECT_FLOAT_EQ(bottomLeft.uv.minY(), 1.0f - 8.0f / 64.0f);
    EXPECT_FLOAT_EQ(bottomLeft.uv.maxY(), 1.0f);
    const SliceQuad& topRight = slices.quads[8];
    EXPECT_EQ(topRight.rect, Rect(184, 76, 16, 24));
    EXPECT_FLOAT_EQ(topRight.uv.minX(), 0.75f);
    EXPECT_FLOAT_EQ(topRight.uv.maxX(), 1.0f);
    EXPECT_FLOAT_EQ(topRight.uv.minY(), 0.0f);
    EXPECT_FLOAT_EQ(topRight.uv.maxY(), 24.0f / 64.0f);
    const SliceQuad& centre = slices.quads[4];
    // What the insets leave over: 200 - 16 - 16 = 168 wide and 100 - 8 - 24 = 68 high.
    EXPECT_EQ(centre.rect, Rect(16, 8, 168, 68));
}

TEST(NineSliceTest, NothingWithoutAreaOrWithBrokenNumbers) {
    EXPECT_EQ(nineSlice({0, 100}, {64, 64}, {16, 16, 16, 16}).count, 0);
    EXPECT_EQ(nineSlice({100, -5}, {64, 64}, {16, 16, 16, 16}).count, 0);
    // NaN compares false with everything, so a plain "width <= 0" test would let it through.
    EXPECT_EQ(nineSlice({NAN, 10}, {64, 64}, {}).count, 0);
    // Negative or NaN insets count as none.
    const NineSlice odd = nineSlice({100, 100}, {64, 64}, {-16, NAN, 0, 0});
    ASSERT_EQ(odd.count, 1);
    EXPECT_EQ(odd.quads[0].rect, Rect(0, 0, 100, 100));
    EXPECT_EQ(odd.quads[0].uv, Rect(0, 0, 1, 1));
}

// Panels and images slice their own picture over their own size, in design units: tiny.png
// measures 64 x 64 pixels here, 32 x 32 units at a content scale factor of 2.
class NineSliceNodeTest : public UiTest {};

TEST_F(NineSliceNodeTest, PanelsAndImagesSliceTheirPictureOverTheirSize) {
    Panel* panel = Panel::create();
    EXPECT_EQ(panel->backGroundSlices().count, 0);  // no picture
    panel->setContentSize({200, 100});
    panel->setBackGroundImage("tiny.png");
    panel->setBackGroundImageCapInsets({8, 8, 8, 8});
    EXPECT_EQ(panel->backGroundSlices().count, 9);
    EXPECT_FLOAT_EQ(panel->backGroundSlices().quads[0].uv.maxX(), 8.0f / 64.0f);
    // Nothing is set on the panel again, so the slices have to follow the factor by themselves.
    // The picture now measures 32 units, which makes the same inset of 8 a quarter of it instead
    // of an eighth.
    director()->setContentScaleFactor(2.0f);
    EXPECT_FLOAT_EQ(panel->backGroundSlices().quads[0].uv.maxX(), 8.0f / 32.0f);
    // The node's side stays in design units whatever the factor: 200 - 8 = 192 and 100 - 8 = 92.
    EXPECT_EQ(panel->backGroundSlices().quads[8].rect, Rect(192, 92, 8, 8));
    director()->setContentScaleFactor(1.0f);
    panel->setBackGroundImage("missing.png");
    EXPECT_EQ(panel->backGroundSlices().count, 0);  // the solid background stays

    Image* image = Image::create("picture_40x20.png");
    EXPECT_EQ(image->slices().count, 1);  // its own size, no insets
    image->setContentSize({400, 40});
    image->setCapInsets({10, 5, 10, 5});
    const NineSlice slices = image->slices();
    ASSERT_EQ(slices.count, 9);
    // The centre is 400 - 20 = 380 by 40 - 10 = 30, and starts in the picture at 10/40 and 5/20,
    // both 0.25.
    EXPECT_EQ(slices.quads[4].rect, Rect(10, 5, 380, 30));
    EXPECT_FLOAT_EQ(slices.quads[4].uv.minX(), 0.25f);
    EXPECT_FLOAT_EQ(slices.quads[4].uv.minY(), 0.25f);
}

// A panel loaded with a picture and no colour has a white background that the theme tags
// colour as they colour a solid one.
TEST_F(NineSliceNodeTest, ALoadedRoundedPanelHasAWhiteBackgroundThatItsColourTints) {
    std::string error;
    Node* root = LayoutLoader::createNodeFromString(
        R"({"root": {"type": "Panel", "size": [300, 100], "backgroundImage": "tiny.png",
            "capInsets": [16, 16, 16, 16], "backgroundOpacity": 170}})",
        "Card.csb", &error);
    // The cast gives null both for a failed load and for a node of another type, so one assertion
    // covers the two and prints the loader's message.
    auto* panel = dynamic_cast<Panel*>(root);
    ASSERT_NE(panel, nullptr) << error;
    EXPECT_EQ(panel->getBackGroundColorType(), Panel::BackGroundColorType::SOLID);
    EXPECT_EQ(panel->getDisplayedBackGroundColor(), Color4B(255, 255, 255, 170));
    panel->setBackGroundColor({73, 164, 226});
    // Setting the colour replaces red, green and blue only; the 170 from the file stays as alpha.
    EXPECT_EQ(panel->getDisplayedBackGroundColor(), Color4B(73, 164, 226, 170));
    EXPECT_EQ(panel->backGroundSlices().count, 9);
}

}  // namespace
}  // namespace engine::test
