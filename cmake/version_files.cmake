# The driver's file version, four parts ("3.0.2.0"), as the resource script
# writes it ("3, 0, 2, 0", and "3.02" in its strings), and as a header for
# the code and the tests; from the project's version, declared once in the
# top-level CMakeLists.txt. Generated files mirror the project's tree under
# one folder of the build, so that their includes too are written from the
# root ("driver/resources/..."). VAVIRAVE_ROOT is the project's folder.
set(VAVIRAVE_VERSION_TWEAK 0)
set(VAVIRAVE_FILE_VERSION "${PROJECT_VERSION}.${VAVIRAVE_VERSION_TWEAK}")
set(VAVIRAVE_VERSION_COMMAS
  "${PROJECT_VERSION_MAJOR}, ${PROJECT_VERSION_MINOR}, ${PROJECT_VERSION_PATCH}, ${VAVIRAVE_VERSION_TWEAK}")
set(VAVIRAVE_VERSION_SHORT "${PROJECT_VERSION_MAJOR}.${PROJECT_VERSION_MINOR}${PROJECT_VERSION_PATCH}")
set(VAVIRAVE_GENERATED_DIR ${PROJECT_BINARY_DIR}/generated)
configure_file(${VAVIRAVE_ROOT}/driver/resources/vavirave.rc.in
  ${VAVIRAVE_GENERATED_DIR}/driver/resources/vavirave.rc @ONLY)
configure_file(${VAVIRAVE_ROOT}/driver/resources/vavirave_version.h.in
  ${VAVIRAVE_GENERATED_DIR}/driver/resources/vavirave_version.h @ONLY)
