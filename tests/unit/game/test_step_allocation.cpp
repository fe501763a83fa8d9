// The game step must not allocate for the bullets in flight: counts every operator new
// of this program while a full world steps (the physics library's own allocations go
// through malloc and are not counted).
#include <stdlib.h>
#include <atomic>
#include <new>

#include "world_support.h"

#include "common/alloc_count.h"

namespace {

class StepAllocation : public game_test {};

TEST_F(StepAllocation, BulletsInFlightCostNoAllocation) {
  write_file("level0.svg", arena(rect(385, 285, 30, 30, "")));
  map_init();
  spaceinfo* s = &spaces[0];
  for (int i = 0; i < 20; i++)
    for (int j = 0; j < 10; j++)
      make_block(s, li, cpRect{0.6 + i * 0.075, 0.6 + j * 0.08, 0.02, 0.02}, cpv(0, 0.4), 0,
                 0xFFFFFFFF);
  s->players[0]->target = cpv(0, 1.5);
  for (int i = 0; i < 5; i++) world_step(s);
  counting = true;
  for (int i = 0; i < 20; i++) world_step(s);
  counting = false;
  EXPECT_EQ(allocations.load(), 0);
  EXPECT_EQ(shapes_of(s, CT_BULLET).size(), 200u);
  EXPECT_TRUE(take_hits().empty());
}

}  // namespace
