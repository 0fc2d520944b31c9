// saved_file.h: a file the game saved for its player (a screenshot). On the desktop it stays where it was written;
// a browser keeps files in the page's memory, where nobody can reach them, so there the page downloads it.
#pragma once

// Hands the finished file at `path` to the player (desktop/saved_file.cpp or web/saved_file.cpp).
void HandSavedFileToPlayer(const char* path);
