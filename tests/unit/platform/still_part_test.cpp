// A still part is a scope: it ends once, with its last owner, and a part
// misused (begun inside another, open at a present) fails the test run.
#include <utility>

#include "fixture.h"

namespace {

class StillPartTest : public PlatformTest {
 protected:
  void SetUp() override {
    PlatformTest::SetUp();
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // A part drawn ahead drops its draws at its end: what the record keeps
    // tells when the part ended.
    plat::test::KeepPicturesAhead(true);
    plat::Graphics(64, 48);
  }
  static size_t Rects() { return plat::test::CallsOf(plat::test::DrawCall::Rect).size(); }
};

TEST_F(StillPartTest, EndsAtItsScopeOnce) {
  {
    plat::StillPart part = plat::StillPart::Ahead(1);
    ASSERT_TRUE(part);
    EXPECT_EQ(plat::StillPart::Open(), &part);
    plat::DrawRect(0, 0, 4, 4);
  }
  EXPECT_EQ(plat::StillPart::Open(), nullptr);
  plat::DrawRect(0, 0, 4, 4);
  EXPECT_EQ(Rects(), 1u) << "the part's draw dropped, the one after it kept";
}

TEST_F(StillPartTest, AMovedPartEndsWithItsNewOwner) {
  plat::StillPart outer = plat::StillPart::Ahead(1);
  {
    plat::StillPart inner = std::move(outer);
    EXPECT_FALSE(outer);  // NOLINT(bugprone-use-after-move): what a move leaves
    EXPECT_EQ(plat::StillPart::Open(), &inner);
    outer.End();  // ended nothing: the part is inner's
    plat::DrawRect(0, 0, 4, 4);
  }
  plat::DrawRect(0, 0, 4, 4);
  EXPECT_EQ(Rects(), 1u);
  EXPECT_EQ(plat::StillPart::Open(), nullptr);
}

TEST_F(StillPartTest, EndedEarlyItEndsNoMore) {
  plat::StillPart part(0);
  part.End();
  EXPECT_FALSE(part);
  EXPECT_EQ(plat::StillPart::Open(), nullptr);
  part.End();
  part = plat::StillPart::Overlay();  // a layer right after
  EXPECT_EQ(plat::StillPart::Open(), &part);
}

TEST_F(StillPartTest, APartBegunInsideAnotherFails) {
  EXPECT_DEATH(
      {
        plat::StillPart part(0);
        plat::StillPart inner(1);
      },
      "a part begun inside another");
  EXPECT_DEATH(
      {
        plat::StillPart part(0);
        part = plat::StillPart::Overlay();  // without ending it first
      },
      "an overlay begun inside another part");
  EXPECT_DEATH(
      {
        plat::StillPart part(0);
        plat::StillPart ahead = plat::StillPart::Ahead(1);
      },
      "a picture ahead begun inside another part");
}

TEST_F(StillPartTest, APresentInsideAPartFails) {
  EXPECT_DEATH(
      {
        plat::StillPart part(0);
        plat::Flip();
      },
      "a frame presented inside a part");
  plat::StillPart part(0);
  part.End();
  plat::Flip();  // ended first: the present is the frame's own
}

}  // namespace
