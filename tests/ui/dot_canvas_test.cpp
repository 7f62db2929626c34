#include "ui/dot_canvas.h"

#include <gtest/gtest.h>

#include <QColor>
#include <QImage>

#include <limits>
#include <string>
#include <vector>

#include "tests/ui/plot_picture.h"

namespace corvane {
namespace {

constexpr QRgb kPictureRed = qRgb(255, 0, 0);
constexpr QRgb kPictureWhite = qRgb(255, 255, 255);
constexpr QRgb kPictureYellow = qRgb(255, 255, 0);
constexpr QRgb kPictureBlack = qRgb(0, 0, 0);

struct CanvasCase {
    const char* what;
    double ratio;
    QSize visible;  // device pixels
    std::vector<CanvasDot> dots;
    std::vector<std::string> picture;  // device pixels: . R W Y
};

std::vector<std::string> shown(const DotCanvas& canvas) {
    const QImage view = canvas.view();
    std::vector<std::string> rows;
    for (int y = 0; y < view.height(); ++y) {
        std::string row;
        for (int x = 0; x < view.width(); ++x) {
            row.push_back(testing::pictureChar(view.pixelColor(x, y)));
        }
        rows.push_back(row);
    }
    return rows;
}

// Ratios the window tests cannot reach in one process: a fractional one,
// where a dot is four or five device pixels wide depending on where it
// falls, and a whole one of three. Each picture checked by hand from
// floor(edge * ratio) for the dot's logical edges.
TEST(DotCanvas, DrawsDotsOnTheDevicePixelsTheirLogicalPixelsCover) {
    constexpr int kMin = std::numeric_limits<int>::min();
    constexpr int kMax = std::numeric_limits<int>::max();
    const std::vector<CanvasDot> farOff = {
        {kMin, 0, kPictureWhite}, {0, kMax, kPictureWhite}, {kMax, kMin, kPictureWhite}};
    const CanvasCase cases[] = {
        {"ratio 1.5 on 7 x 5",
         1.5,
         {7, 5},
         {{1, 1, kPictureRed},     // logical 0..2: device 0..3 both ways
          {3, 2, kPictureWhite},   // logical 2..4 across: device 3..6, clipped
          {5, 0, kPictureYellow},  // only device column 6 and rows 0..2 show
          {6, 3, kPictureRed},     // first device column 7: out of sight
          {-2, 2, kPictureRed},    // last logical column -1: out of sight
          {1, 5, kPictureRed}},    // first device row 6: out of sight
         {"RRRR..Y", "RRRWWWY", "RRRWWWY", "RRRWWWW", "...WWWW"}},
        {"ratio 3 on 8 x 7",
         3.0,
         {8, 7},
         {{0, 0, kPictureRed},       // device -3..5: 0..5 show
          {2, 2, kPictureWhite},     // device 3..11: clipped at 7 and 6
          {4, 1, kPictureYellow},    // first device column 9: out of sight
          {-2, 1, kPictureYellow}},  // last device column -1: out of sight
         {"RRRRRR..", "RRRRRR..", "RRRRRR..", "RRRWWWWW", "RRRWWWWW", "RRRWWWWW", "...WWWWW"}},
    };
    for (const CanvasCase& c : cases) {
        DotCanvas canvas(c.visible, c.ratio, kPictureBlack);
        // In batches, as the plot hands them over.
        canvas.draw(c.dots);
        canvas.draw(farOff);
        EXPECT_EQ(canvas.view().devicePixelRatio(), c.ratio) << c.what;
        EXPECT_EQ(shown(canvas), c.picture) << c.what;

        canvas.fill(kPictureBlack);
        EXPECT_EQ(shown(canvas),
                  std::vector<std::string>(c.picture.size(), std::string(c.picture[0].size(), '.')))
            << c.what << ", wiped";
    }
}

}  // namespace
}  // namespace corvane
