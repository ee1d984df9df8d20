// A still part is a scope: it ends once, with its last owner.
#include <utility>

#include "fixture.h"

namespace {

class StillPartTest : public PlatformTest {
 protected:
  void SetUp() override {
    PlatformTest::SetUp();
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
    EXPECT_FALSE(outer);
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

}  // namespace
