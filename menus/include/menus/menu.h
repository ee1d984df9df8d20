// The main menu: a modal loop that returns when play is to go on.
#pragma once

int Menu();
