// The two single-key menus: the main menu that a run spends its time in,
// and the drill menu below it. Each draws its title, the level statistics
// and its entries on a cleared screen, runs the chosen operation and draws
// itself again, so the counts on screen are always current.
#ifndef NELVAS_TRAINER_MENUS_H_
#define NELVAS_TRAINER_MENUS_H_

#include <string>

// Turns the bell on, then serves the main menu until the learner presses 8
// or input ends. A `first_notice` stands on the last row of its first
// drawing, as a warning does.
void MainMenu(const std::string& first_notice = "");
// Serves the drill menu until the learner presses 4 or input ends.
void DrillMenu();

#endif  // NELVAS_TRAINER_MENUS_H_
