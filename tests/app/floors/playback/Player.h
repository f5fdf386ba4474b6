#pragma once
// Stands in for the header the library file above must not include.
