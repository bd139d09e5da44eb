// The Standalone app lies above the processor.

#include "standalone/StandaloneTransport.h"
