// Physics worlds and the game entities that live in them: players, bullets, sliders,
// separators, buttons and exits, their factories and the collision handlers.
#ifndef VELL_WORLD_H
#define VELL_WORLD_H

#include <stdint.h>
#include <vector>

#include "physics/physics.h"
#include "render/rect.h"

struct level_idiom;
struct spaceinfo;

// Collision types; the display colours shapes by them.
enum {
  CT_WALL = 1, CT_PLAYER = 2, CT_BULLET = 4, CT_SLIDER = 8, CT_SEPARATOR = 32,
  CT_BUTTON = 64, CT_EXIT = 128
};

// An entity's body and shapes in one world.
struct live_connector {
  std::vector<cpShape*> shapes;
  cpBody* body = nullptr;
};

// The entity of a world body; the body's user data points to it. Deleting an entity
// leaves its body and shapes to whoever deletes it.
class live_info {
 public:
  int collision_type = 0;
  uint32_t layers = 0;
  uint32_t colour = 0;
  std::vector<live_connector> connectors;  // by world index

  virtual ~live_info() {}
  virtual void be_alive_pre(spaceinfo* s);   // once per game step, before the physics
  virtual void be_alive_post(spaceinfo* s);  // once per game step, after it
  cpBody* body_in(const spaceinfo* s) const;  // null when it has none there
};

class player_info : public live_info {
 public:
  cpVect target = cpvzero;  // the velocity the player wants, world units per second
  static player_info* current_drawing;  // the player whose view is being drawn

  void be_alive_pre(spaceinfo* s) override;  // the velocity-tracking force
  bool drawing_player() const;
};

class block_info : public live_info {
 public:
  bool dragged = false;
  uint32_t tag = 0;
  cpVect drag_target = cpvzero;
  double mouse[2] = {0, 0};  // pointer position in window pixels
  cpVect grab_offset = cpvzero;
  int drag_tick = -2;
  bool doomed = false;  // queued in blocks_to_kill; it takes part in no contact any more
  int contacts = 0;     // pairs in contact it took part in, counted when a jam is broken

  void be_alive_pre(spaceinfo* s) override;  // the drag step
};

class switch_info : public live_info {
 public:
  bool solid = true;    // a separator stops what touches it, a button does not
  int last_touch = -2;  // ticks of the latest touch

  void be_alive_post(spaceinfo* s) override;
  static bool button_down();  // some switch was touched in this game step or the last
};

// One physics world.
struct spaceinfo {
  int index;
  cpSpace* space;
  cpBody* static_body;  // the walls' body, never added to the space
  player_info* players[2];
  std::vector<live_info*> lives;  // entities whose hooks run every game step
  int bullets;                    // bullets not queued for removal
  int max_bullets;                // the match fires none while it holds this many
  // A bullet whose centre leaves it is beyond the walls and nothing there can bring it
  // back: it is removed. Unbounded until the walls are built.
  cpRect bullet_bounds;
  // The walls' outer faces: a player or slider whose centre passes them has been flung
  // through a wall and is put back inside box_bounds, the drawing. Unbounded until the
  // walls are built.
  cpRect box_net;
  cpRect box_bounds;
  long net_catches;    // how often that happened
  long bound_catches;  // bullets held at bullet_bounds and removed there
  long jam_removals;   // bullets removed from a jam (world_break_jam)
  int contacts;        // pairs in contact the last physics step solved, jam and all
  int most_contacts;   // the most any of its physics steps solved
  // Of those, the pairs that hold a live bullet, jam and all: what stops the shots and
  // breaks a jam. The level's own boxes pressed together or into separators are not in it.
  int square_contacts;
  int most_square_contacts;
  long sep_meets;      // the most entries of drawn separators a square meets (world_sep_meets)

  void setup_collisions();
};

// The physics indexes shapes in square cells of this side (a level is 2 units high), and
// at every step visits each cell a moving shape covers.
const double world_cell = 0.1;
// How far the physics lets two touching shapes overlap before it pushes them apart: its
// collision slop, the library's default, which the game keeps.
const double world_slop = 0.1;
// The most cells a box of half-extents hw and hh can cover, wherever it stands.
double world_cells(double hw, double hh);

// The match fires no more while a world holds this many bullets: beyond it a dense
// match can no longer keep its frame rate. Nor while they cover, together, more than
// world_max_bullet_cells: so many as 1500 squares of under a cell, 666 of one cell, fewer
// larger ones. Nor while they could meet separators more than world_max_sep_meets times:
// the physics tests every bullet against each separator in the index's bin of each cell
// it covers, at every step, and a square may fly wherever the separators lie deepest
// (sep_meets). So many as 700 squares of under a cell make among separators 16 deep;
// squares jammed among rails there then stay within the frame.
const int world_max_bullets = 1500;
const double world_max_bullet_cells = 6000;
const double world_max_sep_meets = 700 * 4 * 16;
// How many bullets made from the spawn rectangle r a world may hold, where a square meets
// sep_meets entries of separators at the most.
int world_bullet_cap(cpRect r, long sep_meets);
// The cells of the physics index that bb covers.
long world_bb_cells(spaceinfo* s, cpBB bb);
// The entries in the bins of the cells bb covers, in the index of shapes on static bodies
// or in the other: what a shape of that bounding box meets there at every step, and what
// the index walks to take such a shape, cell by cell. Counting stops once it passes most.
long world_bb_entries(spaceinfo* s, cpBB bb, bool statics, long most);
// The static index's entries on every cell where boxes may go, read from its bins once:
// then, for a box of any size whose centre lies within the area, the most it can meet
// there, in entries or in shapes. Before the walls are built the static index holds the
// drawn separators alone. reach: the largest half-extents of the boxes asked about.
class world_static_cells {
 public:
  world_static_cells(spaceinfo* s, cpRect area, cpVect reach);
  // The most entries of the static index on the cells of a box of half-extents (hw, hh),
  // wherever it lies: cells that share a bin count what the step visits there.
  long most_entries(double hw, double hh) const;
  // The most static shapes on those cells at once: a box pressed among separators is in
  // contact with each one it overlaps.
  long most_shapes(double hw, double hh) const;

 private:
  struct window {
    long l, b, w, h;  // where its lower left cell may lie: columns l.. l + w - 1 and so on
    long sw, sh;      // its cells across and up
  };
  window place(double hw, double hh) const;
  const spaceinfo* s_;
  cpRect area_;
  long l_, b_, w_, h_;        // the cells read
  std::vector<long> sum_;     // entries summed over the cells below and left of each corner
  std::vector<cpBB> shapes_;  // the cells each static shape covers, as l, b, r, t
};
// The most entries of the static index that a square of half-side hw meets, over its
// cells, wherever it lies within area.
long world_sep_meets(spaceinfo* s, cpRect area, double hw);
// What one physics step's broad phase visits for the world's moving boxes (players and
// sliders): for each cell each one covers, every entry of the static and the active index
// in that cell's bin. Counting stops once it passes most.
long world_box_visits(spaceinfo* s, long most);
// Nor does it fire while the last physics step solved more than this many contacts that
// hold a bullet (square_contacts): squares packed among boxes, or pressed together, touch
// several others each, and the solver works through every pair many times a step.
const int world_max_contacts = 1024;
// The pairs in contact the last physics step solved that hold a live bullet: a pair with
// a queued bullet goes with that bullet.
int world_square_contacts(const spaceinfo* s);

extern std::vector<spaceinfo> spaces;
extern std::vector<cpShape*> blocks_to_kill;  // bullets to remove after this physics step
extern cpShape* scoreBlocks[2];              // the left and the right wall
extern int mostrecent_button;
extern cpShape* draggingMe;
extern cpVect lastClick;
extern cpVect draggingMeInto;

const double physics_dt = (float)(1.0 / 240.0);  // one of the three steps of a game step

cpBody* appendLevel(double gravity_y);

player_info* make_player(spaceinfo* s, level_idiom* li, cpRect r, unsigned colour);
block_info* make_block(spaceinfo* s, level_idiom* li, cpRect r, cpVect velocity, unsigned tag,
                       unsigned colour);
live_info* make_slider(spaceinfo* s, level_idiom* li, cpRect r, unsigned colour);
void make_sep(spaceinfo* s, level_idiom* li, cpRect r, unsigned colour);
// make_button and make_exit: the game never calls them.
void make_button(spaceinfo* s, level_idiom* li, cpRect r, unsigned colour);
void make_exit(spaceinfo* s, level_idiom* li, cpRect r, unsigned colour);

// Pre-solve handlers: true lets the contact act, false ignores it for this step.
cpBool blockHitsWall(cpArbiter* arb, cpSpace* space, void* data);
cpBool blockHitsPlayer(cpArbiter* arb, cpSpace* space, void* data);
// firstArgIsSwitch and triggerEnding: the game never calls them.
cpBool firstArgIsSwitch(cpArbiter* arb, cpSpace* space, void* data);
cpBool triggerEnding(cpArbiter* arb, cpSpace* space, void* data);

// Bullet drag: the point-query callback that picks the bullet (mask: collision types),
// and the velocity function that pulls a dragged bullet to its target. The game never
// calls mouseDownOnShape.
void mouseDownOnShape(cpShape* shape, void* mask);
void blockVelocityFunc(cpBody* body, cpVect gravity, cpFloat damping, cpFloat dt);

// The live material bullets on the square of a bullet made from the spawn rectangle r (a
// square of half-side r.hw) at the given speed, each overlapping it by more than
// world_touch of its side across and up; those slower than world_rest of that speed are
// at rest there. Immaterial bullets pass through each other and never pile.
const double world_rest = 0.25;
const double world_touch = 0.01;
struct spawn_bullet {
  const block_info* bullet;
  bool resting;
};
void world_spawn_bullets(spaceinfo* s, cpRect r, double speed, std::vector<spawn_bullet>* found);

// The most bullets that may share a cell of the physics index when a new one is made:
// every bullet on a cell is tested against every other there at every step, and squares
// that never leave, such as immaterial ones caught between two players, would gather on
// the same few cells by the thousand. So no bullet is made while a cell its square would
// enter already holds this many, of any kind, counted as the index counts them: a bullet
// on each cell its bounding box meets.
const int world_max_cell_bullets = 32;
bool world_spawn_crowded(spaceinfo* s, cpRect r);

// The most pairs of shapes in contact holding a bullet that a physics step leaves: as
// many as stop the shots. Squares pressed into a jam, between rails say, sink into each
// other up to the collision slop, which is deeper than a small square's side, and go on
// packing tighter after the shots have stopped, so the solver's work would climb for
// minutes. After a step that solved more such pairs, world_break_jam queues the bullets in
// the most of them, as a scoring wall queues a bullet, until no more remain: the boxes'
// own pairs, with each other and with separators, are bounded by the level rules and
// never take a square. Those in as many contacts go in the order the step solved them.
// Ordinary play puts a few dozen pairs in contact.
const int world_max_jam_pairs = world_max_contacts;
void world_break_jam(spaceinfo* s);

// Queues a bullet of world s in blocks_to_kill, as a scoring wall does: it takes part in
// no contact from now on, no longer counts among the world's bullets, and is removed
// after the current physics step. b is the shape's entity.
void world_queue_bullet(spaceinfo* s, block_info* b, cpShape* shape);
// One physics step of a world, the jam broken where it needs to be, then the removal of
// the bullets queued. Each step moves a bullet only while its centre stays inside
// bullet_bounds (one that would leave is held where it was and queued), and a player or
// slider caught beyond box_net is put back inside box_bounds, before the physics indexes
// the shapes anew: its grid of cells cannot follow a body flung far out.
void world_substep(spaceinfo* s);
// One game step of a world: the pre hooks, three physics steps, the post hooks.
void world_step(spaceinfo* s);
// Empties spaces, freeing every world with its bodies, shapes and entities.
void free_worlds();

#endif
