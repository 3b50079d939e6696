// The program's start-at-logon value.
#pragma once

// Adds the value (the running executable's full path) when the executable file exists.
void AddToStartUp();
// Removes the value, whether or not it exists.
void cmdRemove_Click();
