// saved_file.cpp (desktop): a saved file is already where the player looks, under the working folder.
#include "platform/saved_file.h"

void HandSavedFileToPlayer(const char*)
{
}
