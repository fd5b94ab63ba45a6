// The main window's menu images: every index the window and its actions address shows a picture.
#include "app/MainActions.h"
#include "app/MenuImages.h"

#include <QImage>
#include <QPainter>
#include <QPixmap>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace {

// Opaque pixels of an icon drawn at 16 x 16.
int OpaquePixels(const QIcon& icon)
{
    if (icon.isNull())
        return 0;
    const QImage image = icon.pixmap(16, 16).toImage();
    int n = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            n += qAlpha(image.pixel(x, y)) > 128 ? 1 : 0;
    return n;
}

TEST(MenuImages, EveryAddressedIndexShowsAPicture)
{
    vcl::TCustomImageList list;
    list.Add(QIcon());  // replaced, not added to
    orrelin::FillMenuImages(list);
    ASSERT_EQ(list.Count(), orrelin::kMenuImageCount);
    for (const int index : {9, 10, 11, 43, 44, 116, 117, 119, 153, 176})
        EXPECT_GT(OpaquePixels(list.Icon(index)), 15) << index;
    for (int k = 0; k < 12; ++k)
        EXPECT_GT(OpaquePixels(list.Icon(orrelin::kNodeIconImageBase + k)), 15) << k;
    // The slots a notebook's own icons are copied into start empty.
    for (int k = 0; k < 12; ++k)
        EXPECT_EQ(OpaquePixels(list.Icon(orrelin::kUserNodeIconImageBase + k)), 0) << k;

    // The encryption action's image is one of them.
    const orrelin::T_MainActions actions;
    EXPECT_GT(OpaquePixels(list.Icon(actions["acToolCrypt"].ImageIndex())), 15);
}

// Every image the actions name, with the first action that names it.
std::map<int, std::string> ImagesOfActions()
{
    std::map<int, std::string> firstUser;
    for (const orrelin::R_ActionDef& def : orrelin::MainActionTable())
        if (def.ImageIndex >= 0)
            firstUser.emplace(def.ImageIndex, def.Name);
    return firstUser;
}

// Each image an action names holds a picture, and different images are different pictures, so
// that no two commands look alike unless they share an image on purpose.
TEST(MenuImages, ActionsNameDistinctPictures)
{
    vcl::TCustomImageList list;
    orrelin::FillMenuImages(list);
    const std::map<int, std::string> firstUser = ImagesOfActions();
    ASSERT_FALSE(firstUser.empty());
    std::vector<std::pair<std::string, QImage>> seen;
    for (const auto& [index, name] : firstUser) {
        EXPECT_LT(index, list.Count()) << name;
        const QImage image = list.Icon(index).pixmap(16, 16).toImage().convertToFormat(QImage::Format_ARGB32);
        EXPECT_GT(OpaquePixels(list.Icon(index)), 15) << name << " names image " << index << ", which is empty";
        for (const auto& [other, otherImage] : seen)
            EXPECT_TRUE(image != otherImage) << name << " (image " << index << ") looks like " << other;
        seen.emplace_back(name, image);
    }
}

// Pixels of the picture laid over `background` that stand out from it: one colour channel apart
// by more than a third of its range.
int PixelsStandingOut(const QIcon& icon, const QColor& background)
{
    QImage image(16, 16, QImage::Format_ARGB32);
    image.fill(background);
    {
        QPainter p(&image);
        icon.paint(&p, QRect(0, 0, 16, 16));
    }
    const QRgb ground = background.rgb();
    int n = 0;
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; ++x) {
            const QRgb pixel = image.pixel(x, y);
            const int apart = std::max({std::abs(qRed(pixel) - qRed(ground)), std::abs(qGreen(pixel) - qGreen(ground)),
                                        std::abs(qBlue(pixel) - qBlue(ground))});
            n += apart > 85 ? 1 : 0;
        }
    return n;
}

// Every picture a command shows reads on a light and on a dark window colour alike.
TEST(MenuImages, CommandPicturesReadOnLightAndDarkWindows)
{
    vcl::TCustomImageList list;
    orrelin::FillMenuImages(list);
    const std::map<int, std::string> firstUser = ImagesOfActions();
    for (const auto& [index, name] : firstUser)
        for (const QColor& background : {QColor(240, 240, 240), QColor(40, 40, 44)})
            EXPECT_GT(PixelsStandingOut(list.Icon(index), background), 12)
                << name << " (image " << index << ") fades into " << background.name().toStdString();
}

// The list extraction by icon shows the same pictures as the icon menus.
TEST(MenuImages, ListExtractionShowsTheNodeIcons)
{
    vcl::TCustomImageList list;
    orrelin::FillMenuImages(list);
    const orrelin::T_MainActions actions;
    for (int n = 0; n < 8; ++n) {
        const std::string name = "acListExIcon" + std::to_string(n + 1);
        const int icon = orrelin::kNodeIconOrder[n];
        EXPECT_TRUE(list.Icon(actions[name].ImageIndex()).pixmap(16, 16).toImage() ==
                    list.Icon(orrelin::kNodeIconImageBase + icon).pixmap(16, 16).toImage())
            << name;
    }
}

} // namespace
