# The core's layers, bottom first: a layer may include and link the layers
# before it, never those after. CMake and the DOS build both read this line.
VELMO_CORE_LAYERS := console io resident editor commands startup
