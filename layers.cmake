# The layers of both programs, lowest first, each a folder and a library
# that links only the ones below it. The build and the fuzz targets' own
# project add them from this one list, so a new layer is named once.
set(NELVAS_LAYERS seam files text table journal reviews console speech pairs merge shell drills maintenance trainer)
