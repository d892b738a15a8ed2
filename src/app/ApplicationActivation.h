#pragma once

// Brings Vernel to the front: its most recently active visible window is raised and activated.
// With no visible window it does nothing; a window shown next is activated by whoever shows it.
void activateApplication();
