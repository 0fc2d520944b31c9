// dom_key_code.h: the browser's name for each key (KeyboardEvent.code, "KeyW", "ShiftLeft", "F12"), so that a page
// can tell the keys the game reads from those it leaves to the browser.
#pragma once

// The code a browser gives the key in this position on a US layout; "" for KEY_NULL and numbers that name no key.
const char* DomKeyCode(int key);
