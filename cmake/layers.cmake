# The map of the libraries, top to bottom (ARCHITECTURE.md draws it). A library may include the
# headers of its own folder and of the libraries below it; never of one above it. A folder nested
# in another library's folder (framework/data/dialogs) is a library of its own, placed by itself.
set(XB_LAYERS
  update
  tools
  framework/agenda
  framework/services
  framework/menus
  framework/users
  framework/data/dialogs
  ui/browse
  ui/look/dialogs
  ui/look
  ui/window
  ui/kit
  framework/data
  platform/kit
  platform/gui
  platform/db
  platform/xbase
  platform/os)

# Folders of libraries and programs that stand beside the layers: they may use any library, and
# no library may use them.
set(XB_BESIDE_THE_LAYERS
  sample      # the sample data folders, for tests, benchmarks and the README's run
  ui/gallery  # the look gallery program
  bench
  tests)
