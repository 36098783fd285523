// The control panel: the engine GUI controls and the three button handlers.
#pragma once

#include <stdint.h>

#include "contract/entry_points.h"

// Creates the seven controls and binds the three handlers, in order.
void BuildControlPanel(void);

int32_t KV2D_CALL OnCloseClicked(void);
int32_t KV2D_CALL OnLearnMoreClicked(void);
int32_t KV2D_CALL OnCopyClicked(void);
