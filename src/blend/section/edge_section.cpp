#include "blend/section/edge_section.h"

namespace vorel::builders::blend::section::edge_section {}  // namespace vorel::builders::blend::section::edge_section
