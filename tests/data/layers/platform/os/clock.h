#pragma once
  #  include "sample/sample_internal.h"
