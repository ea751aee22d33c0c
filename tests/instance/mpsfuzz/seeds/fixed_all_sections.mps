NAME          SEED FIXED
OBJSENSE
    MAX
ROWS
 N  COST
 L  LIM 1
 G  LIM2
 E  MYEQN
COLUMNS
    MARKER                 'MARKER'                 'INTORG'
    X 1       COST      1.0            LIM 1     1.0
    X 1       LIM2      1.0
    MARKER                 'MARKER'                 'INTEND'
    Y         COST      2.0            MYEQN     -1.0
    Z         COST      3.0            LIM2      1.0
RHS
    RHS       COST      -5.0           LIM 1     4.0
              LIM2      1.0
RANGES
    RNG       LIM 1     2.5            MYEQN     1.0
BOUNDS
 UP BND       X 1       4.0
 MI BND       Y
 BV BND       Z
ENDATA
