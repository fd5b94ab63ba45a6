// The main window's menu images: every index the window and its actions address shows a picture.
#include "app/MainActions.h"
#include "app/MenuImages.h"

#include <QImage>
#include <QPixmap>

#include <gtest/gtest.h>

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

} // namespace
